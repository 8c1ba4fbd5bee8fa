// RefA holding a huge text in one engine (REFVAL_ENGINE: chromium, firefox
// or webkit, see browser.mjs): 4,000, a million, two million and ten
// million characters set from outside, as an accessibility tool sets a
// value, then End and a typed "a", as users press them. What the field
// then shows must be its text's end, and a click a few characters left of
// the caret must put the caret on the character under the pointer. Both
// are judged against the same field holding the text's end alone (a few
// hundred characters): its picture as the engine draws it is the same but
// for the shading of glyphs' edges, and a click at the same point lands on
// the same character counted from the end. Where the engine keeps fewer
// characters than it was given (WebKit keeps 524,288), the field holds
// exactly its limit, from the start of the text, and shows and maps the
// end of what it holds. Pictures of a field that shows another part are
// left in the folder the test runs in.
// Run by node itself, not node --test (engine-page.mjs).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { pageInEngine } from './engine-page.mjs';
import { percentDark, percentDiffering } from './pictures.mjs';

const opened = pageInEngine();
const { name } = opened;

// The most characters an engine keeps in a field, where it has a limit.
const limit = { webkit: 524_288 }[name] ?? Infinity;
// The sizes where the engine's own input shows the wrong part of its text,
// or maps a click to the wrong character, as Debian 12's builds do: the
// page's field is the engine's. Chromium lays a line out in 64ths of a
// pixel in 32 bits, 33,554,431 pixels at most (about 5.47 million
// characters of this text): past it the field shows x's and a click lands
// about 5.47 million characters in. Firefox ESR draws the wrong part past
// about 40,000 characters and nothing from about 400,000; past about 2.9
// million it maps a click elsewhere too, at ten million to the start.
// Each is reported; a size that comes out right is a failure, so that it
// is checked from then on.
const knownWrong = { chromium: [10_000_000], firefox: [1_000_000, 2_000_000, 10_000_000] };

const refA = '[data-name="Edit1"]';

// In the page: RefA's text made there (a text of ten million characters
// sent to the page would take longer than the test): words of seven x's,
// then eight W's, `length` characters, or of them those from `from` to
// `to`; eight W's also end what an engine with a limit keeps, so that the
// end it shows is told from another part. Set as an accessibility tool
// sets it, the input event fired, the caret hidden so that a picture does
// not depend on its blink, RefA focused. Answers how many characters RefA
// then holds.
const setText = (page, length, from = 0, to = length) => page.run((n, start, end, kept) => {
  const marked = (words) => 'xxxxxxx '.repeat(words - 1) + 'WWWWWWWW';
  const text = kept < n ? marked(kept / 8) + marked((n - kept) / 8) : marked(n / 8);
  const edit = document.querySelector('[data-name="Edit1"]');
  edit.style.caretColor = 'transparent';
  edit.focus();
  edit.value = text.slice(start, end);
  edit.dispatchEvent(new Event('input', { bubbles: true }));
  return edit.value.length;
}, length, from, to, Math.min(length, limit));

const stateOf = (page) => page.run(() => {
  const edit = document.querySelector('[data-name="Edit1"]');
  const r = edit.getBoundingClientRect();
  return { length: edit.value.length, caret: edit.selectionStart, end: edit.value.slice(-9),
           left: r.left, top: r.top, width: r.width, height: r.height };
});

// End and, where `typing`, "a" typed; then the field's picture, and where
// clicks across it, from its left edge to its middle, put the caret, each
// from the caret at the end after End, counted from the end.
async function typeAndLook(page, typing = true) {
  await page.press('End');
  if (typing) await page.type('a');
  const typed = await stateOf(page);
  // Once the engine has drawn it.
  await page.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  if (process.env.WAIT) await new Promise((done) => setTimeout(done, Number(process.env.WAIT)));
  const picture = await page.picture(refA);
  const fromEnd = [];
  for (const x of [4, typed.width / 3, typed.width / 2]) {
    await page.press('End');
    await page.clickAt(typed.left + x, typed.top + typed.height / 2);
    fromEnd.push(typed.length - (await stateOf(page)).caret);
  }
  return { typed, picture, fromEnd };
}

describe(`RefA holding a huge text in ${name}`, () => {
  for (const length of [4_000, 1_000_000, 2_000_000, 10_000_000]) {
    const kept = Math.min(length, limit);
    const wrong = knownWrong[name]?.includes(length);
    test(`${length.toLocaleString('en')} characters${kept < length ? ` (the engine keeps ${kept.toLocaleString('en')})` : ''}: ` +
         (wrong ? `${name} itself shows or maps the wrong part, as known`
                : 'the field shows its end after End and a typed "a", and a click lands on the character under the pointer'), async () => {
      const { page } = opened;
      const held = await setText(page, length);
      assert.equal(held, kept, 'what the field holds of the text');
      const huge = await typeAndLook(page);
      // A field at its engine's limit takes no more: the end alone is then
      // typed into neither.
      const took = huge.typed.length - held;
      assert.equal(took, kept === length ? 1 : 0, kept === length ? 'the typed "a" arrives' : 'a field at its limit takes no "a"');
      assert.equal(huge.typed.caret, huge.typed.length, 'the caret at the end');
      assert.equal(huge.typed.end, took ? 'WWWWWWWWa' : ' WWWWWWWW', 'the text ends as typed, or where the engine cut it');
      // The end alone starts at a word a little over 400 characters before
      // the end of what is held, after a whole number of 64 words: the
      // engines place glyphs at fractions of a pixel, and its glyphs then
      // stand at nearer the same fractions.
      const from = Math.floor((held - 400) / 512) * 512;
      assert.equal(await setText(page, length, from, held), held - from);
      const alone = await typeAndLook(page, took === 1);
      // Dark glyphs and a border on a light field: neither blank nor black.
      const dark = percentDark(alone.picture);
      assert.ok(dark > 5 && dark < 50, `the end alone is drawn: ${dark.toFixed(1)} % of its picture is dark`);
      assert.ok(alone.fromEnd.every((n) => n > 0 && n < 20), `clicks in the end alone land a few characters left of the caret: ${alone.fromEnd}`);

      // The same text a fraction of a pixel further along differs in at
      // most about 1 % of the pixels, x's where the W's should be in 15 %.
      const differing = percentDiffering(huge.picture, alone.picture);
      const shown = differing <= 5;
      const clicked = huge.fromEnd.join() === alone.fromEnd.join();
      const what = `${shown ? 'shows its end' : 'shows another part than its end'} (${differing.toFixed(1)} % of the ` +
                   `pixels differ from the end alone's), and clicks land ${huge.fromEnd} characters from the end ` +
                   `(${alone.fromEnd} in the end alone)`;
      console.log(`# ${length} characters in ${name}: the field ${what}`);
      if (!shown) {
        await writeFile(`field-${name}-${length}-shown.png`, huge.picture.png);
        await writeFile(`field-${name}-${length}-end-alone.png`, alone.picture.png);
      }
      if (wrong) {
        assert.ok(!shown || !clicked, `${name} is now right at this size: the field ${what}; check it as any other`);
      } else {
        assert.ok(shown && clicked, `the field ${what}${shown ? '' : `: see field-${name}-${length}-*.png`}`);
      }
    });
  }
});
