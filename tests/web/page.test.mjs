// The program as a web page, in headless Chromium: what the desktop window
// does, as a page does it. REFVAL_WEB_DIR is the folder with RefVal.html.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rename, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { geometry, openProgram, start } from './browser.mjs';

const folder = process.env.REFVAL_WEB_DIR;
assert.ok(folder, 'REFVAL_WEB_DIR names the folder of the page');

const caption = 'Передача по ссылке и значению';
// The stored layout, at 96 pixels per inch with a text height of 13.
const layout = {
  client: [343, 136],
  controls: {
    Label1: [16, 16, 24, 13], Edit1: [48, 16, 105, 21], Label2: [184, 16, 22, 13],
    Edit2: [216, 16, 105, 21], Button1: [128, 48, 105, 25], Label3: [16, 88, 24, 13],
    Edit3: [48, 88, 105, 21], Label4: [184, 88, 22, 13], Edit4: [216, 88, 105, 21],
  },
};

const field = (name) => `[data-name="${name}"]`;

const message = (text) => `'${text}' is not a valid integer value.`;

async function setText(page, name, text) {
  await page.$eval(field(name), (element, value) => { element.value = value; }, text);
}

const textOf = (page, name) => page.$eval(field(name), (element) => element.value);
const focused = (page) => page.evaluate(() => document.activeElement?.dataset.name ?? document.activeElement?.tagName);

// The open error box, once its OK has the focus: its heading, text, and
// whether it is modal (everything else on the page inert).
async function openBox(page) {
  await page.waitForSelector('dialog[open]', { timeout: 10000 });
  await page.waitForFunction(() => document.activeElement === document.querySelector('dialog[open] button'),
                             { timeout: 10000 });
  await page.waitForFunction(() => [...document.body.children].every((e) => e.open || e.inert), { timeout: 10000 });
  return page.$eval('dialog[open]', (box) => ({
    title: box.querySelector('h2').textContent,
    text: box.querySelector('p').textContent,
    modal: [...document.body.children].every((element) => element === box || element.inert),
    role: box.getAttribute('role'),
    buttons: [...box.querySelectorAll('button')].map((button) => button.textContent),
    focused: document.activeElement === box.querySelector('button'),
    // Elements in the text other than the <bdi> that sets the field's text
    // apart, as text.
    elements: [...box.querySelectorAll('p *')].filter((e) => e.tagName !== 'BDI' || e.children.length > 0).length,
    isolated: [...box.querySelectorAll('p bdi')].map((e) => e.textContent),
  }));
}

async function noBox(page) {
  return page.evaluate(() => document.querySelector('dialog[open]') === null);
}

let session;
before(async () => { session = await start(folder); });
after(async () => { await session?.close(); });

describe('the window as stored', () => {
  test('every control stands at its stored place, to the pixel, with a font that measures 13', async () => {
    const page = await openProgram(session);
    const { form, controls } = await geometry(page);
    assert.deepEqual(form.slice(2), layout.client);
    for (const [name, [left, top, width, height]] of Object.entries(layout.controls)) {
      const [l, t, w, h] = controls[name];
      const isLabel = name.startsWith('Label');
      // A label sizes itself to its caption in the form's font.
      assert.deepEqual(isLabel ? [l, t, h] : [l, t, w, h],
                       isLabel ? [left, top, height] : [left, top, width, height], name);
    }
    assert.equal(await page.title(), caption);
    assert.equal(await page.$eval('link[rel=icon]', (link) => link.href.endsWith('RefVal.svg')), true);
    const texts = await page.$$eval('.forms-form > *', (elements) =>
      elements.map((element) => (element.tagName === 'INPUT' ? element.value : element.textContent)));
    assert.deepEqual(texts, ['RefA', 'Edit1', 'ValB', 'Edit2', 'RefA', 'Edit3', 'ValB', 'Edit4', 'Вычислить']);
    await page.close();
  });

  test('a taller font scales the whole layout by its text height over 13', async () => {
    const tall = await start(folder, { webprefs: { minimum_font_size: 16 } });
    try {
      const page = await openProgram(tall);
      const height = await page.evaluate(() => {
        // DejaVu Sans at 16 pixels, measured apart from the program.
        const span = document.createElement('span');
        span.style.cssText = 'font: 16px "DejaVu Sans"; line-height: normal; position: absolute';
        span.textContent = 'x';
        document.body.append(span);
        const h = Math.round(span.getBoundingClientRect().height);
        span.remove();
        return h;
      });
      assert.ok(height > 13, `the taller font measures ${height}`);
      const scaled = (value) => Math.round((value * height) / 13);
      const { form, controls } = await geometry(page);
      assert.deepEqual(form.slice(2), layout.client.map(scaled));
      for (const [name, [left, top, width, h]] of Object.entries(layout.controls)) {
        if (name.startsWith('Label')) continue;
        assert.deepEqual(controls[name], [left, top, width, h].map(scaled), name);
      }
      await page.close();
    } finally {
      await tall.close();
    }
  });
});

describe('the computation', () => {
  const cases = [
    ['7', '9', '35', '9'], ['52', '3', '4', '3'], ['-1', '0', '251', '0'], ['300', '300', '220', '44'],
    ['256', '255', '0', '255'], ['2147483647', '-2147483648', '251', '0'], ['$1F', 'x10', '155', '16'],
    ['0x10', '1', '80', '1'], ['0X10', '1', '80', '1'], ['X10', '1', '80', '1'],
    ['-$1', '$FFFFFFFF', '251', '255'], ['+5', '000000000000000000017', '25', '17'],
    ['1000000', '-2', '64', '254'], [' 12', '5', '60', '5'],
  ];
  test('a click shows five times the first number and the second as it was', async () => {
    const page = await openProgram(session);
    for (const [refA, valB, resultA, resultB] of cases) {
      await setText(page, 'Edit1', refA);
      await setText(page, 'Edit2', valB);
      await setText(page, 'Edit3', '');
      await page.click(field('Button1'));
      assert.deepEqual([await textOf(page, 'Edit3'), await textOf(page, 'Edit4')], [resultA, resultB],
                       `${refA} and ${valB}`);
    }
    await page.close();
  });

  const failures = ['2147483648', '$100000000', '12 ', '--5', '- 5', '5-', '1.5', '1e3', '1,000', '-',
                    '$', '0x', '   ', '', 'Edit1', '<b>bold</b> &amp; <img src=x onerror=alert(1)>',
                    '\u202Eevil', 'Юникод ✓ 𝟙'];
  test('a bad first number shows the error box naming it, literally, and changes nothing', async () => {
    const page = await openProgram(session);
    for (const text of failures) {
      await setText(page, 'Edit1', text);
      await setText(page, 'Edit2', '2');
      await page.click(field('Button1'));
      const box = await openBox(page);
      assert.equal(box.text, message(text), text);
      assert.equal(box.elements, 0, 'no markup of the text becomes an element');
      assert.deepEqual(box.isolated, text === '' ? [] : [text], 'the text set apart');
      assert.deepEqual([await textOf(page, 'Edit3'), await textOf(page, 'Edit4')], ['Edit3', 'Edit4']);
      await page.click('dialog[open] button');
      assert.ok(await noBox(page));
    }
    await page.close();
  });

  test('a bad second number: the results stay, and A already holds the first', async () => {
    const page = await openProgram(session);
    await setText(page, 'Edit1', '7');
    await setText(page, 'Edit2', '9 ');
    await page.click(field('Button1'));
    assert.equal((await openBox(page)).text, message('9 '));
    await page.keyboard.press('Enter');
    assert.deepEqual([await textOf(page, 'Edit3'), await textOf(page, 'Edit4')], ['Edit3', 'Edit4']);
    await setText(page, 'Edit2', '9');
    await page.click(field('Button1'));
    assert.equal(await textOf(page, 'Edit3'), '35');
    await page.close();
  });
});

describe('the keyboard', () => {
  test('the first field has the focus with its text selected', async () => {
    const page = await openProgram(session);
    assert.equal(await focused(page), 'Edit1');
    assert.deepEqual(await page.$eval(field('Edit1'), (e) => [e.selectionStart, e.selectionEnd]), [0, 5]);
    await page.close();
  });

  test('Tab goes through the fields and the button, selecting, then leaves the form; Shift+Tab comes back', async () => {
    const page = await openProgram(session);
    for (const name of ['Edit2', 'Edit3', 'Edit4', 'Button1']) {
      await page.keyboard.press('Tab');
      assert.equal(await focused(page), name);
      if (name.startsWith('Edit')) {
        assert.deepEqual(await page.$eval(field(name), (e) => [e.selectionStart, e.selectionEnd]),
                         [0, 5], `${name} selected`);
      }
    }
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.querySelector('.forms-form').contains(document.activeElement)),
                 false, 'after the button the focus leaves the form, as on every page');
    await page.focus(field('Button1'));
    for (const name of ['Edit4', 'Edit3', 'Edit2', 'Edit1']) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      assert.equal(await focused(page), name);
    }
    await page.close();
  });

  test('a click into a field places the caret and selects nothing', async () => {
    const page = await openProgram(session);
    const edit = await page.$(field('Edit2'));
    const box = await edit.boundingBox();
    await page.mouse.click(box.x + 4, box.y + box.height / 2);
    assert.equal(await focused(page), 'Edit2');
    const [from, to] = await page.$eval(field('Edit2'), (e) => [e.selectionStart, e.selectionEnd]);
    assert.equal(from, to);
    await page.close();
  });

  test('Enter and Escape in a field do nothing', async () => {
    const page = await openProgram(session);
    await setText(page, 'Edit1', '7');
    await setText(page, 'Edit2', '9');
    for (const name of ['Edit1', 'Edit2', 'Edit3', 'Edit4']) {
      for (const key of ['Enter', 'NumpadEnter', 'Escape']) {
        await page.focus(field(name));
        await page.keyboard.press(key);
        assert.ok(await noBox(page), `${key} in ${name}`);
        assert.equal(await textOf(page, 'Edit3'), 'Edit3', `${key} in ${name}`);
      }
    }
    await page.close();
  });

  test('Space and Enter press the focused button', async () => {
    const page = await openProgram(session);
    for (const [key, number] of [['Space', '2'], ['Enter', '3']]) {
      await setText(page, 'Edit1', number);
      await setText(page, 'Edit2', '9');
      await page.focus(field('Button1'));
      await page.keyboard.press(key);
      await page.waitForFunction((n) => document.querySelector('[data-name="Edit3"]').value === n,
                                 { timeout: 10000 }, String(number * 5));
    }
    await page.close();
  });
});

describe('the error box', () => {
  test('modal, titled with the program, its OK focused; OK, Enter and Escape close it, and the focus comes back', async () => {
    const page = await openProgram(session);
    for (const close of ['click', 'Enter', 'Escape']) {
      await page.focus(field('Button1'));
      await page.keyboard.press('Enter');  // with the stored texts: a bad number
      const box = await openBox(page);
      assert.deepEqual(box, {
        title: 'Refval', text: message('Edit1'), modal: true,
        role: null, buttons: ['OK'], focused: true, elements: 0, isolated: ['Edit1'],
      });
      // The form is inert behind it: a click on the button does nothing.
      await page.mouse.click(10, 10);
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'OK',
                   'a click elsewhere leaves the focus on OK');
      if (close === 'click') await page.click('dialog[open] button');
      else await page.keyboard.press(close);
      assert.ok(await noBox(page), close);
      assert.equal(await focused(page), 'Button1', `focus back after ${close}`);
    }
    await page.close();
  });

  test('closed by its close(), the box leaves the page as before: nothing inert, the next press answered', async () => {
    const page = await openProgram(session);
    await page.click(field('Button1'));
    await openBox(page);
    await page.$eval('dialog[open]', (box) => box.close());
    assert.ok(await noBox(page));
    // The dialog's close event, which tidies up, comes a task after close().
    await page.waitForFunction(() => ![...document.body.children].some((e) => e.inert), { timeout: 10000 });
    await page.click(field('Button1'));
    assert.equal((await openBox(page)).text, message('Edit1'));
    await page.close();
  });

  test('a million characters: the box shows the ends of the message and Ctrl+C copies all of it', async () => {
    const page = await openProgram(session);
    const text = 'é' + 'x'.repeat(999_998) + '9';
    await setText(page, 'Edit1', text);
    await page.click(field('Button1'));
    const box = await openBox(page);
    const shown = box.text.replaceAll('\n', '');
    assert.ok(shown.length < 1000, `${shown.length} characters shown`);
    assert.ok(shown.startsWith("'éx") && shown.includes(' … ') && shown.endsWith("x9' is not a valid integer value."));
    const fits = await page.$eval('dialog[open]', (d) => {
      const r = d.getBoundingClientRect();
      return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    });
    assert.ok(fits, 'the box fits in the page');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, '---------------------------\nRefval\n---------------------------\n' +
                         `'${text}' is not a valid integer value.\n` +
                         '---------------------------\nOK   \n---------------------------\n');
    await page.keyboard.press('Escape');
    assert.equal(await textOf(page, 'Edit3'), 'Edit3');
    await page.close();
  });
});

describe('the error box on any page', () => {
  // What the open box shows, measured as the page lays it out.
  const measure = (page) => page.$eval('dialog[open]', (box) => {
    const inside = (r, outer) => r.left >= outer.left - 0.5 && r.top >= outer.top - 0.5 &&
                                 r.right <= outer.right + 0.5 && r.bottom <= outer.bottom + 0.5;
    const text = box.querySelector('p');
    const sign = box.querySelector('svg').getBoundingClientRect();
    const boxRect = box.getBoundingClientRect();
    const page = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
    const range = document.createRange();
    range.selectNodeContents(text);
    return {
      onThePage: inside(boxRect, page),
      textInTheBox: inside(text.getBoundingClientRect(), boxRect),
      okOnThePage: inside(box.querySelector('button').getBoundingClientRect(), page),
      // No line wider than the text's own box: nothing cut at its right.
      overflowing: text.scrollWidth - text.clientWidth,
      linesWiderThanTheBox: [...range.getClientRects()].filter((r) => r.right > text.getBoundingClientRect().right + 0.5).length,
      scrolls: text.scrollHeight > text.clientHeight,
      sign: [sign.width, sign.height],
      lang: [text.lang, document.documentElement.lang],
      textWidth: text.clientWidth,
      boxWidth: boxRect.width,
    };
  });

  const texts = [['a short message', '7x'], ['a line of 80 digits', '9'.repeat(80)],
                 ['a run of 300 without a space', 'x'.repeat(300)],
                 ['words, 150,000 characters', 'ab '.repeat(50_000)],
                 ['a million characters', 'x'.repeat(1_000_000)]];
  for (const [width, height] of [[1024, 768], [640, 480], [320, 240]]) {
    test(`on a page of ${width} x ${height}: the whole text, neither cut nor overflowing, and OK on view`, async () => {
      const page = await openProgram(session);
      await page.setViewport({ width, height });
      for (const [what, text] of texts) {
        await setText(page, 'Edit1', text);
        await page.click(field('Button1'));
        await openBox(page);
        const seen = await measure(page);
        const where = `${what} on ${width} x ${height}: ${JSON.stringify(seen)}`;
        assert.ok(seen.onThePage, where);
        assert.ok(seen.textInTheBox, where);
        assert.ok(seen.okOnThePage, where);
        assert.equal(seen.overflowing, 0, where);
        assert.equal(seen.linesWiderThanTheBox, 0, where);
        assert.deepEqual(seen.sign, [32, 32], where);
        assert.deepEqual(seen.lang, ['en', 'ru'], where);
        await page.keyboard.press('Escape');
        assert.ok(await noBox(page), where);
      }
      await page.close();
    });
  }

  test('a right-to-left text leaves the message left to right, and is copied as typed', async () => {
    const page = await openProgram(session);
    for (const text of ['שלום עולם', 'مرحبا 12', '\u202Eevil', 'abc שלום']) {
      await setText(page, 'Edit1', text);
      await page.click(field('Button1'));
      const box = await openBox(page);
      assert.equal(box.text, message(text));
      assert.deepEqual(box.isolated, [text]);
      // The full stop ends the line at its right, after "is".
      const [is, fullStop] = await page.$eval('dialog[open] p', (p) => {
        const node = p.lastChild;
        const at = (from, to) => {
          const range = document.createRange();
          range.setStart(node, from);
          range.setEnd(node, to);
          return range.getBoundingClientRect().right;
        };
        const where = node.data.indexOf(' is not') + 1;
        return [at(where, where + 2), at(node.data.length - 1, node.data.length)];
      });
      assert.ok(is < fullStop, `${text}: "is" ends at ${is}, the full stop at ${fullStop}`);
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.ok(copied.includes(`\n'${text}' is not a valid integer value.\n`), text);
      await page.keyboard.press('Escape');
    }
    await page.close();
  });

  test('Tab and Shift+Tab go round the box and never leave it; Escape still closes it', async () => {
    const page = await openProgram(session);
    const inBox = () => page.evaluate(() => {
      const active = document.activeElement;
      return document.querySelector('dialog[open]').contains(active) ? active.tagName : `outside: ${active.tagName}`;
    });
    // A short text: OK alone, Tab stays on it. A text taller than the
    // page: the text, which scrolls, and OK, in turn.
    for (const [text, order] of [['7x', ['BUTTON', 'BUTTON', 'BUTTON']],
                                 ['x'.repeat(1_000_000), ['P', 'BUTTON', 'P']]]) {
      await page.setViewport({ width: 640, height: text.length > 10 ? 240 : 480 });
      await setText(page, 'Edit1', text);
      await page.click(field('Button1'));
      await openBox(page);
      for (const expected of order) {
        await page.keyboard.press('Tab');
        assert.equal(await inBox(), expected);
      }
      await page.keyboard.down('Shift');
      for (const expected of [...order].reverse().slice(1)) {
        await page.keyboard.press('Tab');
        assert.equal(await inBox(), expected);
      }
      await page.keyboard.up('Shift');
      await page.keyboard.press('Escape');
      assert.ok(await noBox(page));
    }
    await page.close();
  });
});

describe('the program name', () => {
  test('the title is the script\'s name as loaded, cut at its first "." with the rest in lower case', async () => {
    const copy = await mkdtemp(join(tmpdir(), 'refval-renamed-'));
    try {
      await cp(folder, copy, { recursive: true });
      const script = 'ÉCOLE Demo.Test.JS';
      await rename(join(copy, 'RefVal.js'), join(copy, script));
      const html = (await readFile(join(copy, 'RefVal.html'), 'utf8'))
        .replace(/data-program="RefVal\.js([^"]*)"/, (_, version) => `data-program="${encodeURIComponent(script)}${version}"`);
      await writeFile(join(copy, 'renamed.html'), html);
      const renamed = await start(copy);
      try {
        const page = await openProgram(renamed, 'renamed.html');
        await page.click(field('Button1'));
        assert.equal((await openBox(page)).title, 'École demo');
        await page.close();
      } finally {
        await renamed.close();
      }
    } finally {
      await rm(copy, { recursive: true, force: true });
    }
  });
});

describe('accessibility', () => {
  test('fields named by their labels, the button by its caption, the box a dialog whose OK tells title and message', async () => {
    const page = await openProgram(session);
    const client = await page.createCDPSession();
    const tree = async () => (await client.send('Accessibility.getFullAXTree')).nodes
      .filter((node) => !node.ignored)
      .map((node) => ({
        role: node.role?.value, name: node.name?.value,
        description: node.description?.value,
        modal: node.properties?.find((p) => p.name === 'modal')?.value.value,
      }));
    const nodes = await tree();
    const textboxes = nodes.filter((n) => n.role === 'textbox').map((n) => n.name);
    assert.deepEqual(textboxes, ['RefA', 'ValB', 'RefA', 'ValB']);
    assert.ok(nodes.some((n) => n.role === 'button' && n.name === 'Вычислить'));

    await page.click(field('Button1'));
    await openBox(page);
    // Orca reads the focused OK with its description once, in Chromium and
    // Firefox alike; the dialog's own name it reads in Chromium alone.
    const after = await tree();
    assert.deepEqual(after.filter((n) => n.role === 'dialog'),
                     [{ role: 'dialog', name: '', description: undefined, modal: false }]);
    assert.deepEqual(after.find((n) => n.role === 'button' && n.name === 'OK'),
                     { role: 'button', name: 'OK', description: `Refval ${message('Edit1')}`, modal: undefined });
    assert.ok(!after.some((n) => n.name === 'Вычислить'), 'the page behind is out of reach');
    await page.close();
  });

  test('a click that computes tells both results in a polite status, once, and shows nothing of it', async () => {
    const page = await openProgram(session);
    const client = await page.createCDPSession();
    // What screen readers are told: the page's polite live regions and their texts.
    const told = async () => {
      const { nodes } = await client.send('Accessibility.getFullAXTree');
      const byId = new Map(nodes.map((node) => [node.nodeId, node]));
      return nodes
        .filter((node) => !node.ignored &&
                          node.properties?.some((p) => p.name === 'live' && p.value.value === 'polite'))
        .map((node) => ({
          role: node.role?.value,
          text: (node.childIds ?? []).map((id) => byId.get(id)?.name?.value ?? '').join(''),
        }));
    };
    assert.deepEqual(await told(), [{ role: 'status', text: '' }], 'there, silent, from the start');
    await setText(page, 'Edit1', '7');
    await setText(page, 'Edit2', '9');
    await page.focus(field('Button1'));
    await page.keyboard.press('Space');
    assert.deepEqual(await told(), [{ role: 'status', text: 'RefA 35, ValB 9' }]);
    assert.equal(await focused(page), 'Button1', 'the focus stays on the button');
    // Nothing a sighted user sees: the page looks the same without it.
    const shown = await page.screenshot();
    await page.$eval('[role=status]', (status) => { status.style.display = 'none'; });
    assert.ok(shown.equals(await page.screenshot()), 'the status shows nothing');
    await page.$eval('[role=status]', (status) => { status.style.display = ''; });
    // Old news once the user goes on: nothing can tell it again.
    await page.keyboard.press('Tab');
    assert.deepEqual(await told(), [{ role: 'status', text: '' }]);
    // A bad number: its box is told, no result is, during the box or after.
    await setText(page, 'Edit1', 'x');
    await page.focus(field('Button1'));
    await page.keyboard.press('Space');
    await openBox(page);
    // (The page behind a modal box tells nothing at all.)
    assert.ok((await told()).every(({ text }) => text === ''), 'nothing told with the box');
    await page.keyboard.press('Enter');
    assert.ok(await noBox(page));
    assert.deepEqual(await told(), [{ role: 'status', text: '' }]);
    await page.close();
  });
});
