// node bench/web/big-input.mjs FOLDER: the page in headless Chromium with a
// huge text in its first field, the rows of the desktop's big-input
// benchmark (bench/app/BigInputBench.cpp) for the page. For 200,000, a
// million and ten million characters, pasted with Ctrl+V and set from
// outside as an accessibility tool does (the field's value set, and the
// input event it fires), each in a fresh browser: the time to the text
// drawn, the processor time of all the browser's processes over 10 s with
// the caret in the field, one key typed at the end to drawn, a click to the
// error box drawn, and the peak resident memory of the page's renderer,
// each against its goal with a verdict (and first, for comparison, the
// processor time of the browser with the page as it opens). The field holds what the engine
// takes: Chromium's input has no limit of its own (WebKit's stops at
// 524,288 characters), and the row says how many characters it holds.
import { readFile, readdir } from 'node:fs/promises';
import { start, openProgram } from '../../tests/web/browser.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node bench/web/big-input.mjs FOLDER');
  process.exit(2);
}

const goals = { shown: 1000, idle: 2, key: 100, box: 500, peakKiB: 307200 };
const verdict = (met) => (met ? 'met' : 'MISSED');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The browser's processes: its own and all below it.
async function processes(root) {
  const parents = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const all = [root];
  for (let i = 0; i < all.length; ++i) {
    for (const [pid, parent] of parents) if (parent === all[i]) all.push(pid);
  }
  return all;
}

// Processor time in seconds of the processes, user and system.
async function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return ticks / 100;
}

// The largest peak resident memory among the renderers, in KiB.
async function rendererPeakKiB(pids) {
  let peak = 0;
  for (const pid of pids) {
    try {
      const command = await readFile(`/proc/${pid}/cmdline`, 'utf8');
      if (!command.includes('--type=renderer')) continue;
      const status = await readFile(`/proc/${pid}/status`, 'utf8');
      peak = Math.max(peak, Number(/VmHWM:\s+(\d+)/.exec(status)[1]));
    } catch {}
  }
  return peak;
}

const drawn = (page) => page.evaluate(() => new Promise((done) => {
  requestAnimationFrame(() => requestAnimationFrame(done));
}));

async function measure(characters, route) {
  const session = await start(folder);
  try {
    const page = await openProgram(session);
    const field = '[data-name="Edit1"]';
    const text = 'x'.repeat(characters - 1) + '9';
    await page.evaluate((selector) => document.querySelector(selector).select(), field);
    let clock = performance.now();
    if (route === 'paste') {
      await page.evaluate((t) => navigator.clipboard.writeText(t), text);
      clock = performance.now();
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyV');
      await page.keyboard.up('Control');
      await page.waitForFunction((selector, n) => document.querySelector(selector).value.length === n,
                                 { polling: 'raf', timeout: 60000 }, field, characters);
    } else {
      clock = performance.now();
      await page.evaluate((selector, t) => {
        const edit = document.querySelector(selector);
        edit.value = t;
        edit.dispatchEvent(new Event('input', { bubbles: true }));
      }, field, text);
    }
    await drawn(page);
    const shown = performance.now() - clock;

    const pids = await processes(session.browser.process().pid);
    const before = await cpuSeconds(pids);
    await new Promise((done) => setTimeout(done, 10000));
    const idle = (await cpuSeconds(pids) - before) / 10 * 100;

    await page.keyboard.press('End');
    await drawn(page);
    clock = performance.now();
    await page.keyboard.press('KeyA');
    await drawn(page);
    const key = performance.now() - clock;
    const held = await page.evaluate((selector) => document.querySelector(selector).value.length, field);

    const box = await page.evaluate(async () => {
      const frame = () => new Promise((done) => requestAnimationFrame(done));
      const clicked = performance.now();
      document.querySelector('[data-name="Button1"]').click();
      while (document.querySelector('dialog[open]') === null) await frame();
      await frame();
      return performance.now() - clicked;
    });
    const peakKiB = await rendererPeakKiB(await processes(session.browser.process().pid));
    return { shown, idle, key, box, peakKiB, held };
  } finally {
    await session.close();
  }
}

console.log(`goals: drawn within ${goals.shown} ms, idle below ${goals.idle} % of a core, a key at ` +
            `the end within ${goals.key} ms, the error box within ${goals.box} ms, the renderer's ` +
            `peak below 300 MB = ${goals.peakKiB} KiB`);
{
  // The browser's own cost while the page sits as it opens, for comparison.
  const session = await start(folder);
  try {
    await openProgram(session);
    const pids = await processes(session.browser.process().pid);
    const before = await cpuSeconds(pids);
    await new Promise((done) => setTimeout(done, 10000));
    const idle = (await cpuSeconds(pids) - before) / 10 * 100;
    console.log(`the page as it opens, for comparison: idle ${idle.toFixed(1)} % of a core`);
  } finally {
    await session.close();
  }
}
let missed = 0;
for (const characters of [200_000, 1_000_000, 10_000_000]) {
  for (const route of ['paste', 'set']) {
    const f = await measure(characters, route);
    const met = [f.shown <= goals.shown, f.idle < goals.idle, f.key <= goals.key, f.box <= goals.box,
                 f.peakKiB < goals.peakKiB];
    missed += met.filter((m) => !m).length;
    console.log(`${characters} characters ${route === 'paste' ? 'pasted with Ctrl+V'
                                                              : 'set from outside'}:`);
    console.log(`  to drawn                     ${f.shown.toFixed(1).padStart(8)} ms           ${verdict(met[0])}`);
    console.log(`  idle, the caret in the field ${f.idle.toFixed(1).padStart(8)} % of a core  ${verdict(met[1])}`);
    console.log(`  a key at the end, drawn      ${f.key.toFixed(1).padStart(8)} ms           ${verdict(met[2])}`);
    console.log(`  click to error box on screen ${f.box.toFixed(1).padStart(8)} ms           ${verdict(met[3])}`);
    console.log(`  renderer's peak memory       ${String(f.peakKiB).padStart(8)} KiB          ${verdict(met[4])}`);
    console.log(`  the field holds ${f.held} characters`);
  }
}
console.log(`${missed} of 30 goals missed`);
