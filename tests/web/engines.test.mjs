// The page's core cases in another engine than Chromium (REFVAL_ENGINE:
// firefox or webkit, see browser.mjs): the computation, every character,
// the error box and its keys, and the Tab order, as users press them.
// Run by node itself, not node --test (engine-page.mjs).
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pageInEngine } from './engine-page.mjs';

const opened = pageInEngine();

const field = (name) => `[data-name="${name}"]`;
const message = (text) => `'${text}' is not a valid integer value.`;

// In the page: set a field's text, read the fields, what has the focus.
const setTexts = (page, texts) => page.run((t) => {
  for (const [name, text] of Object.entries(t)) document.querySelector(`[data-name="${name}"]`).value = text;
}, texts);
const texts = (page, ...names) => page.run((n) => n.map((name) => document.querySelector(`[data-name="${name}"]`).value), names);
const focused = (page) => page.run(() => {
  const active = document.activeElement;
  if (document.querySelector('dialog[open]')?.contains(active)) return `box ${active.tagName}`;
  return active?.dataset.name ?? active?.tagName;
});
// The open box once OK has the focus, or null when none is open.
const box = (page) => page.run(() => new Promise((done) => {
  const started = Date.now();
  const look = () => {
    const open = document.querySelector('dialog[open]');
    const ok = open?.querySelector('button');
    if (open && document.activeElement === ok) {
      done({ title: open.querySelector('h2').textContent, text: open.querySelector('p').textContent,
             description: ok.getAttribute('aria-describedby').split(' ')
               .map((id) => document.getElementById(id).textContent).join(' ') });
    } else if (Date.now() - started > 3000) {
      done(null);
    } else {
      setTimeout(look, 20);
    }
  };
  look();
}));

describe(`the page in ${opened.name}`, () => {
  let page;
  before(() => { page = opened.page; });

  test('a click shows five times the first number and the second as it was', async () => {
    for (const [refA, valB, resultA, resultB] of [['7', '9', '35', '9'], ['300', '300', '220', '44'],
                                                  ['-1', '$FF', '251', '255'], ['0x10', ' 12', '80', '12']]) {
      await setTexts(page, { Edit1: refA, Edit2: valB, Edit3: '' });
      await page.click(field('Button1'));
      assert.deepEqual(await texts(page, 'Edit3', 'Edit4'), [resultA, resultB], `${refA} and ${valB}`);
    }
  });

  test('every character crosses intact into the box, a lone surrogate as U+FFFD', async () => {
    for (const [typed, shown] of [['Юникод ✓ 𝟙', 'Юникод ✓ 𝟙'], ['\u202Eevil', '\u202Eevil'],
                                  ['<b>x</b> &amp;', '<b>x</b> &amp;'], ['שלום 12', 'שלום 12'],
                                  ['a\uD800b', 'a\uFFFDb'], ['', '']]) {
      await setTexts(page, { Edit1: typed, Edit2: '1' });
      await page.click(field('Button1'));
      const seen = await box(page);
      assert.equal(seen?.text, message(shown), JSON.stringify(typed));
      assert.equal(seen.description, `Refval ${message(shown)}`, 'what a screen reader is told');
      await page.press('Escape');
      assert.equal(await box(page), null, 'Escape closes it');
    }
  });

  test('Tab goes through the fields and the button, Shift+Tab comes back', async () => {
    await page.run(() => document.querySelector('[data-name="Edit1"]').focus());
    for (const name of ['Edit2', 'Edit3', 'Edit4', 'Button1']) {
      await page.press('Tab');
      assert.equal(await focused(page), name, 'Tab');
    }
    for (const name of ['Edit4', 'Edit3', 'Edit2', 'Edit1']) {
      await page.press('Tab', { shift: true });
      assert.equal(await focused(page), name, 'Shift+Tab');
    }
  });

  // WebKit's own limit on a field's text (Chromium and Firefox have none
  // below a million): what is past it never reaches the field, and the box
  // quotes what the field holds.
  const limit = { webkit: 524_288 }[process.env.REFVAL_ENGINE] ?? Infinity;
  test(`a field holds ${limit === Infinity ? 'all of 600,000 characters' : `the engine's ${limit} characters of 600,000`}, and the box quotes what it holds`, async () => {
    const held = await page.run(() => {
      const edit = document.querySelector('[data-name="Edit1"]');
      edit.value = 'x'.repeat(599_999) + '9';
      return edit.value.length;
    });
    assert.equal(held, Math.min(600_000, limit));
    await page.click(field('Button1'));
    const seen = await box(page);
    assert.ok(seen.text.startsWith("'xxx") && seen.text.includes(' … ') &&
              seen.text.endsWith(`${held === 600_000 ? 'x9' : 'xx'}' is not a valid integer value.`), seen.text.slice(-60));
    await page.press('Escape');
  });

  test('the box from the keyboard: OK focused, Tab and Shift+Tab stay on it, Escape and Enter close it, the focus comes back', async () => {
    await setTexts(page, { Edit1: '7x' });
    for (const close of ['Escape', 'Enter']) {
      await page.run(() => document.querySelector('[data-name="Button1"]').focus());
      await page.press('Enter');
      assert.deepEqual(await box(page), { title: 'Refval', text: message('7x'), description: `Refval ${message('7x')}` });
      for (const shift of [false, true, false]) {
        await page.press('Tab', { shift });
        assert.equal(await focused(page), 'box BUTTON', `${shift ? 'Shift+' : ''}Tab stays in the box`);
      }
      await page.press(close);
      assert.equal(await page.run(() => document.querySelector('dialog[open]') === null), true, close);
      assert.equal(await focused(page), 'Button1', `the focus back after ${close}`);
    }
  });
});
