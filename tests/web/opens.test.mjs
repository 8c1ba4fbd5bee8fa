// The page where a teacher puts it and as a learner meets it: from the file
// system, alone as one file, from servers that send other types or a strict
// policy, under another path and name, offline, at another text size, on a
// narrow screen, in the dark; a sentence wherever it cannot start; every
// character crossing between field and program; nothing lost while it
// starts. REFVAL_WEB_DIR is the folder with RefVal.html.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { geometry, openProgram, start } from './browser.mjs';

const folder = process.env.REFVAL_WEB_DIR;
assert.ok(folder, 'REFVAL_WEB_DIR names the folder of the page');

const field = (name) => `[data-name="${name}"]`;
const textOf = (page, name) => page.$eval(field(name), (element) => element.value);

// The computation's first case, through the page as a user does it.
async function computes(page) {
  await page.$eval(field('Edit1'), (element) => { element.value = '7'; });
  await page.$eval(field('Edit2'), (element) => { element.value = '9'; });
  await page.click(field('Button1'));
  return [await textOf(page, 'Edit3'), await textOf(page, 'Edit4')];
}


// A copy of the page's folder to change, removed after the test.
async function copyOfFolder(t, under = '') {
  const top = await mkdtemp(join(tmpdir(), 'refval-page-'));
  t.after(() => rm(top, { recursive: true, force: true }));
  const copy = join(top, under);
  await mkdir(copy, { recursive: true });
  await cp(folder, copy, { recursive: true });
  return { top, copy };
}

async function started(t, site, options) {
  const session = await start(site, options);
  t.after(() => session.close());
  return session;
}

let session;
before(async () => { session = await start(folder); });
after(async () => { await session?.close(); });

describe('opens from anywhere', () => {
  test('from the file system: the folder\'s page, and the one-file page copied alone', async (t) => {
    const { top, copy } = await copyOfFolder(t, 'Уроки');
    const alone = join(top, 'mailed');
    await mkdir(alone);
    await cp(join(folder, 'RefVal-one-file', 'RefVal.html'), join(alone, 'RefVal.html'));
    for (const file of [join(copy, 'RefVal.html'), join(alone, 'RefVal.html')]) {
      const page = await openProgram(session, pathToFileURL(file).href);
      assert.deepEqual(await computes(page), ['35', '9'], file);
      await page.click(field('Button1'));
      await page.$eval(field('Edit1'), (element) => { element.value = 'x'; });
      await page.click(field('Button1'));
      await page.waitForSelector('dialog[open]');
      assert.equal(await page.$eval('dialog[open] h2', (h) => h.textContent), 'Refval', file);
      await page.close();
    }
    const one = await readFile(join(alone, 'RefVal.html'), 'utf8');
    assert.doesNotMatch(one, /src="[^"d]/, 'the one-file page loads nothing beside it');
  });

  test('served with another type for .wasm, under a sub-path and another name', async (t) => {
    const { top, copy } = await copyOfFolder(t, 'course/week 3');
    await cp(join(copy, 'RefVal.html'), join(copy, 'lesson.html'));
    const other = await started(t, top, { served: { types: { '.wasm': 'application/octet-stream' } } });
    for (const path of ['course/week%203/RefVal.html', 'course/week%203/lesson.html']) {
      const page = await openProgram(other, path);
      assert.deepEqual(await computes(page), ['35', '9'], path);
      await page.close();
    }
  });

  test('under a policy that refuses its inline style it runs and lays out exactly as without, to the pixel', async (t) => {
    // The folder's policy with the style's hashes left out, as a site's
    // policy of an older build has them.
    const policy = (await readFile(join(folder, 'RefVal.policy'), 'utf8')).trim().replace(/style-src .*/, "style-src 'self'");
    const strict = await started(t, folder, { served: { headers: { 'Content-Security-Policy': policy } } });
    const looks = async (where) => {
      const page = await openProgram(where, 'RefVal.html', {
        before: (p) => p.evaluateOnNewDocument(() => {
          window.refused = [];
          document.addEventListener('securitypolicyviolation', (e) => refused.push(e.effectiveDirective));
        }),
      });
      const shape = await geometry(page);
      const picture = await page.screenshot({ clip: { x: 0, y: 0, width: 400, height: 200 } });
      const refused = await page.evaluate(() => window.refused);
      const results = await computes(page);
      await page.close();
      return { shape, picture, refused, results };
    };
    const plain = await looks(session);
    const under = await looks(strict);
    assert.deepEqual([...new Set(under.refused)], ['style-src-elem'], 'the policy refused the inline style alone');
    assert.deepEqual(plain.refused, []);
    assert.deepEqual(under.shape, plain.shape);
    assert.ok(under.picture.equals(plain.picture), 'the same picture');
    assert.deepEqual(under.results, ['35', '9']);
  });
});

describe('never a blank page', () => {
  // What breaks, and the sentence the page then shows.
  const causes = [
    ['no WebAssembly', { script: () => { delete window.WebAssembly; } }, /не выполняет WebAssembly/],
    ['RefVal.wasm missing', { missing: 'RefVal.wasm' }, /нет файла RefVal\.wasm рядом со страницей \(сервер ответил 404\)/],
    ['RefVal.js missing', { missing: 'RefVal.js' }, /нет файла RefVal\.js рядом со страницей \(сервер ответил 404\)/],
    ['an exception before the form is shown',
     { script: () => { CanvasRenderingContext2D.prototype.measureText = () => { throw new Error('broken'); }; } },
     /при запуске произошла ошибка/],
  ];
  for (const [cause, { script, missing }, sentence] of causes) {
    test(cause, async (t) => {
      let where = session;
      if (missing) {
        const { copy } = await copyOfFolder(t);
        await rm(join(copy, missing));
        where = await started(t, copy);
      }
      const context = await where.browser.createBrowserContext();
      const page = await context.newPage();
      if (script) await page.evaluateOnNewDocument(script);
      await page.goto(where.url + 'RefVal.html');
      await page.waitForSelector('#refval-failure:not([hidden])', { timeout: 10000 });
      const shown = await page.evaluate(() => {
        const failure = document.getElementById('refval-failure');
        return { text: failure.innerText, height: failure.getBoundingClientRect().height,
                 form: document.querySelector('.forms-form')?.getBoundingClientRect().height ?? 0,
                 lang: document.documentElement.lang };
      });
      await page.screenshot({ path: join(tmpdir(), `refval-failure-${cause.replaceAll(' ', '-')}.png`) });
      await context.close();
      assert.match(shown.text, sentence);
      assert.match(shown.text, /^RefVal не может запуститься: .*\.$/);
      assert.ok(shown.height > 10, 'the sentence is seen');
      assert.equal(shown.form, 0, 'no form that cannot answer');
      assert.equal(shown.lang, 'ru');
    });
  }

  test('without scripts, <noscript> says what the page needs', async (t) => {
    const context = await session.browser.createBrowserContext();
    t.after(() => context.close());
    const page = await context.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(session.url + 'RefVal.html');
    assert.match(await page.evaluate(() => document.body.innerText), /включите JavaScript/);
  });
});

describe('offline and installable', () => {
  test('after one visit the page opens and computes with the server gone; a new build replaces what is kept', async (t) => {
    const { copy } = await copyOfFolder(t);
    const own = await started(t, copy);
    const context = await own.browser.createBrowserContext();
    const page = await context.newPage();
    const open = async () => {
      await page.goto(own.url + 'RefVal.html');
      await page.waitForFunction(() => document.querySelector('.forms-form:not(.forms-prerendered) button') !== null,
                                 { timeout: 10000 });
    };
    await open();
    await page.evaluate(() => navigator.serviceWorker.ready);
    assert.equal((await page.evaluate(() => caches.keys())).length, 1);

    // Another build's version, in the page and its worker.
    const built = (await readFile(join(copy, 'RefVal.sw.js'), 'utf8')).match(/var version = '([0-9a-f]+)'/)[1];
    for (const file of ['RefVal.html', 'RefVal.sw.js']) {
      const path = join(copy, file);
      await writeFile(path, (await readFile(path, 'utf8')).replaceAll(built, '0123456789abcdef'));
    }
    await open();
    await page.evaluate(() => navigator.serviceWorker.getRegistration(location.href).then((r) => r.update()));
    await page.waitForFunction(async () => (await caches.keys()).join() === `RefVal 0123456789abcdef ${location.href}`,
                               { timeout: 10000 });

    // Gone: nothing answers on its address any more.
    await new Promise((done) => { own.server.close(done); own.server.closeAllConnections(); });
    await open();
    assert.deepEqual(await computes(page), ['35', '9']);
    await context.close();
  });

  test('the manifest names the page, its icons (192 and 512 pixels, a maskable one) and how it opens', async () => {
    const manifest = JSON.parse(await readFile(join(folder, 'RefVal.webmanifest'), 'utf8'));
    assert.equal(manifest.short_name, 'RefVal');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.start_url, 'RefVal.html');
    const sizes = [];
    for (const icon of manifest.icons.filter((i) => i.type === 'image/png')) {
      const png = await readFile(join(folder, icon.src));
      const [width, height] = [png.readUInt32BE(16), png.readUInt32BE(20)];
      assert.equal(icon.sizes, `${width}x${height}`, icon.src);
      sizes.push(`${icon.sizes} ${icon.purpose ?? 'any'}`);
    }
    assert.deepEqual(sizes.sort(), ['192x192 any', '512x512 any', '512x512 maskable']);
    const page = await openProgram(session);
    const linked = await page.$eval('link[rel=manifest]', (link) => fetch(link.href).then((r) => r.json()));
    assert.deepEqual(linked, manifest);
    await page.close();
  });
});

describe('text size, narrow screens and themes', () => {
  test('the browser\'s default font size scales the font, and the layout follows by its text height', async (t) => {
    const large = await started(t, folder, { webprefs: { default_font_size: 24 } });
    const page = await openProgram(large);
    const expected = await page.evaluate(() => {
      const pixels = Math.round((11 * 24) / 16);  // 16.5, halves away from zero
      const span = document.createElement('span');
      span.style.cssText = `font: ${pixels}px "DejaVu Sans"; line-height: normal; position: absolute`;
      span.textContent = 'x';
      document.body.append(span);
      const height = Math.round(span.getBoundingClientRect().height);
      span.remove();
      return { pixels, height };
    });
    const font = await page.$eval('.forms-form', (form) => getComputedStyle(form).fontSize);
    assert.equal(font, `${expected.pixels}px`);
    const scaled = (value) => Math.round((value * expected.height) / 13);
    const { form, controls } = await geometry(page);
    assert.deepEqual(form.slice(2), [343, 136].map(scaled));
    assert.deepEqual(controls.Edit2, [216, 16, 105, 21].map(scaled));
    await page.close();
  });

  // A phone's screen, 320 and 375 CSS pixels wide, and one on its side,
  // with its viewport: the form's stored places give way so that its text
  // keeps the user's size.
  for (const [width, height] of [[320, 568], [375, 667], [844, 390]]) {
    test(`on a phone ${width} CSS pixels wide the form reflows: text at the user's size, nothing cut, nothing scrolls sideways`, async () => {
      const page = await openProgram(session, 'RefVal.html', {
        viewport: { width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
      });
      const seen = await page.evaluate(() => {
        const form = document.querySelector('.forms-form');
        const rect = (e) => e.getBoundingClientRect();
        const controls = [...form.children].map((e) => ({
          name: e.dataset.name, tag: e.tagName, font: parseFloat(getComputedStyle(e).fontSize),
          rect: rect(e).toJSON(), cut: e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1,
          labels: e.labels ? [...e.labels].map((l) => l.dataset.name) : [],
        }));
        return { wide: document.documentElement.scrollWidth, controls, inner: innerWidth };
      });
      const where = JSON.stringify(seen);
      assert.equal(seen.inner, width, 'the viewport is the phone\'s');
      assert.ok(seen.wide <= width, `the page is ${seen.wide} pixels wide: ${where}`);
      const byName = Object.fromEntries(seen.controls.map((c) => [c.name, c]));
      for (const c of seen.controls) {
        assert.ok(c.font >= 16, `${c.name} at ${c.font} px, below the user's 16`);
        assert.ok(c.rect.left >= 0 && c.rect.right <= width, `${c.name} on the screen: ${where}`);
        if (c.tag !== 'INPUT') assert.ok(!c.cut, `${c.name} shows its whole text: ${where}`);
        for (const label of c.labels) {
          const l = byName[label].rect;
          const middle = (l.top + l.bottom) / 2;
          assert.ok(l.right <= c.rect.left && middle > c.rect.top && middle < c.rect.bottom,
                    `${label} stands beside ${c.name}: ${where}`);
        }
      }
      // Each row beneath the one before, in the keyboard's order.
      const tops = seen.controls.filter((c) => c.tag !== 'LABEL').map((c) => c.rect.top);
      assert.deepEqual(tops, [...tops].sort((x, y) => x - y), 'in the keyboard\'s order');
      await page.screenshot({ path: join(tmpdir(), `refval-${width}.png`) });
      assert.deepEqual(await computes(page), ['35', '9']);
      await page.$eval(field('Edit1'), (element) => { element.value = 'x'; });
      await page.click(field('Button1'));
      await page.waitForFunction(() => document.activeElement === document.querySelector('dialog[open] button'));
      const box = await page.$eval('dialog[open]', (d) => ({
        font: parseFloat(getComputedStyle(d.querySelector('p')).fontSize),
        inside: d.getBoundingClientRect().left >= 0 && d.getBoundingClientRect().right <= innerWidth,
      }));
      assert.deepEqual(box, { font: 16, inside: true }, 'the box at the user\'s size, on the screen');
      await page.keyboard.press('Escape');
      await page.close();
    });
  }

  test('in the dark scheme the button has an edge against the form; forced colours keep the layout', async () => {
    const light = await openProgram(session);
    const plain = await geometry(light);
    await light.close();
    for (const features of [[{ name: 'prefers-color-scheme', value: 'dark' }],
                            [{ name: 'forced-colors', value: 'active' }]]) {
      const page = await openProgram(session, 'RefVal.html', {
        before: async (p) => (await p.createCDPSession()).send('Emulation.setEmulatedMedia', { features }),
      });
      // What the screen shows: the button's left edge against the form
      // just beside it, half way down.
      const button = await (await page.$(field('Button1'))).boundingBox();
      const picture = await page.screenshot({ encoding: 'base64' });
      const [edge, beside] = await page.evaluate(async (png, x, y) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + png;
        await image.decode();
        const canvas = document.createElement('canvas');
        [canvas.width, canvas.height] = [image.width, image.height];
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return [[x, y], [x - 3, y]].map(([px, py]) => [...context.getImageData(px, py, 1, 1).data.slice(0, 3)]);
      }, picture, Math.round(button.x), Math.round(button.y + button.height / 2));
      const difference = edge.reduce((sum, value, i) => sum + Math.abs(value - beside[i]), 0);
      assert.ok(difference >= 96, `the button's edge ${edge} against the form's ${beside}, ${JSON.stringify(features)}`);
      assert.deepEqual(await geometry(page), plain, JSON.stringify(features));
      await page.screenshot({ path: join(tmpdir(), `refval-${features[0].value}.png`) });
      await page.close();
    }
  });
});

describe('every character crosses intact', () => {
  // What a field holds, and what the program reads of it (and the box and
  // Ctrl+C show): a lone surrogate, which has no UTF-8, is U+FFFD, in the
  // field as well.
  const texts = [
    ['5\u00005', '5\u00005'], ['\uD800' + '5', '\uFFFD5'], ['5\uDC00', '5\uFFFD'], ['😀', '😀'],
    ['e\u0301', 'e\u0301'], ['\u200F5', '\u200F5'], ['\u202Eabc', '\u202Eabc'], ['\u00005', '\u00005'],
  ];
  test('a bad number names the field\'s text exactly, and the field shows what the box shows', async () => {
    const page = await openProgram(session);
    for (const [typed, read] of texts) {
      await page.$eval(field('Edit1'), (element, value) => { element.value = value; }, typed);
      await page.$eval(field('Edit2'), (element) => { element.value = '1'; });
      await page.click(field('Button1'));
      await page.waitForSelector('dialog[open]', { timeout: 10000 });
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(copied.split('\n')[3], `'${read}' is not a valid integer value.`, JSON.stringify(typed));
      await page.keyboard.press('Escape');
      assert.equal(await textOf(page, 'Edit1'), read, JSON.stringify(typed));
      assert.deepEqual([await textOf(page, 'Edit3'), await textOf(page, 'Edit4')], ['Edit3', 'Edit4']);
    }
    await page.close();
  });
});

describe('while the program starts', () => {
  test('what is typed, Tab and a press are kept: the press computes once the program is there, and the focus stays', async () => {
    let release;
    const held = new Promise((done) => { release = done; });
    const context = await session.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      if (/\/RefVal\.start\.js(\?|$)/.test(request.url())) await held;
      request.continue();
    });
    await page.goto(session.url + 'RefVal.html');
    await page.waitForFunction(() => document.activeElement?.dataset.name === 'Edit1');
    await page.keyboard.type('7');
    await page.keyboard.press('Tab');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.type('9');
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'Button1',
                 'Tab reaches the button before the program runs');
    // Safari leaves a button out of Tab's round unless it says it is a stop.
    assert.equal(await page.$eval(field('Button1'), (b) => b.getAttribute('tabindex')), '0');
    await page.keyboard.press('Space');
    assert.deepEqual([await textOf(page, 'Edit3'), await textOf(page, 'Edit4')], ['Edit3', 'Edit4'],
                     'no program yet');
    release();
    await page.waitForFunction(() => document.querySelector('[data-name="Edit3"]').value === '35', { timeout: 10000 });
    assert.deepEqual([await textOf(page, 'Edit1'), await textOf(page, 'Edit2'), await textOf(page, 'Edit4')],
                     ['7', '9', '9']);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'Button1',
                 'the focus stays where the user put it');
    // Pressed once: a second press would have been told twice.
    assert.equal(await page.$eval('[role=status]', (s) => s.textContent), 'RefA 35, ValB 9');
    await context.close();
  });

  test('a field clicked before the program runs keeps the focus and its caret', async () => {
    let release;
    const held = new Promise((done) => { release = done; });
    const context = await session.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setRequestInterception(true);
    page.on('request', async (request) => {
      if (/\/RefVal\.start\.js(\?|$)/.test(request.url())) await held;
      request.continue();
    });
    await page.goto(session.url + 'RefVal.html');
    await page.waitForFunction(() => document.activeElement?.dataset.name === 'Edit1');
    const edit = await (await page.$(field('Edit2'))).boundingBox();
    await page.mouse.click(edit.x + edit.width - 4, edit.y + edit.height / 2);
    const caret = () => page.$eval(field('Edit2'), (e) => [document.activeElement.dataset.name, e.selectionStart, e.selectionEnd]);
    assert.deepEqual(await caret(), ['Edit2', 5, 5], 'the caret at the end, where the click put it');
    release();
    await page.waitForFunction(() => document.querySelector('.forms-form:not(.forms-prerendered)') !== null, { timeout: 10000 });
    await new Promise((done) => setTimeout(done, 100));
    assert.deepEqual(await caret(), ['Edit2', 5, 5], 'still there once the program runs');
    await context.close();
  });
});
