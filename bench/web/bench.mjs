// node bench/web/bench.mjs FOLDER [RUNS [LOADS]]: the page in headless
// Chromium, against its goals, each figure with its verdict (met or missed).
// FOLDER holds the page (a web build's app/ folder, or what `cmake --install`
// of it lays out); RUNS, 3 unless given, is how many times the loads below
// are measured, each run judged on its own; LOADS, 101 unless given, how many
// loads of each page a mean is taken of.
//   - beside a static page of the same nine elements (static.html), LOADS
//     alternating loads each in a fresh browser context, interquartile
//     means (of the middle half of the loads), in three
//     conditions (loopback; the processor 4 times slower; a round trip of
//     100 ms per request): the time to the form ready for typing (Edit1
//     focused, its text selected), goal at most 1.15 times the static
//     page's, and to the first contentful paint, goal at most 1.1 times
//     (the page's first paint is the same HTML: 1.05 is what it aims at);
//     and, for the record, the time to the program running (the button
//     answering);
//   - what the page needs to start, gzip-compressed: goal, at most 40 KB;
//   - a click on a field of a million characters to the error box on the
//     screen, median of 5: goal, at most 0.5 s.
import { cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { start } from '../../tests/web/browser.mjs';

const [folder, runsGiven = '3', loadsGiven = '101'] = process.argv.slice(2);
const runs = Number(runsGiven);
const loads = Number(loadsGiven);
if (!folder || !(runs >= 1) || !Number.isInteger(loads) || !(loads >= 1)) {
  console.error('usage: node bench/web/bench.mjs FOLDER [RUNS [LOADS]]');
  process.exit(2);
}
const verdict = (value, goal) => (value <= goal ? 'met' : 'missed');
const missed = [];
const here = dirname(fileURLToPath(import.meta.url));
const site = await mkdtemp(join(tmpdir(), 'refval-bench-'));
await cp(folder, site, { recursive: true });
await cp(join(here, 'static.html'), join(site, 'static.html'));

// Loads of either page spread widely (at 4x CPU, first paints from 80 to
// 208 ms in one run of 41), so a figure of few moves from run to run by more
// than what it measures: with 21 loads the same two pages' ratios went from
// 1.08 to 1.25 between three runs, with 41 the same build's first paint at
// 4x CPU was 1.00 times the static page's in one run and 1.14 in the next.
// 101 loads cut that spread by a third (the error falls as the square root
// of the loads), for about five minutes a run. First paints come in steps
// of 4 ms, a tenth of a first paint at loopback, so that a median moves by
// whole steps: the same 101 loads' medians were 44.0 against 40.0 ms (1.10),
// their interquartile means 43.5 against 41.9 (1.04). The mean of the
// middle half of the loads leaves slow loads out as a median does, and
// sees below the step.
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const interquartileMean = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.slice(Math.floor(sorted.length / 4), sorted.length - Math.floor(sorted.length / 4));
  return middle.reduce((sum, value) => sum + value, 0) / middle.length;
};
const conditions = [
  { name: 'loopback', cpu: 1, latency: 0 },
  { name: '4x CPU throttling', cpu: 4, latency: 0 },
  { name: '100 ms round trip', cpu: 1, latency: 100 },
];

// From the navigation's start: the first field focused with its text
// selected, the first contentful paint, and the program running (its form
// taken over: the page's own button takes a press before, for the program).
async function load(session, path, condition) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  const client = await page.createCDPSession();
  await client.send('Emulation.setCPUThrottlingRate', { rate: condition.cpu });
  // Only where a round trip is emulated: with DevTools' network domain on,
  // every request and answer is reported to it, which a visitor's browser
  // does not do (measured at 4x CPU: the page 1.32 times the static page
  // with it, 1.01 without).
  if (condition.latency) {
    await client.send('Network.enable');
    await client.send('Network.emulateNetworkConditions', {
      offline: false, latency: condition.latency, downloadThroughput: -1, uploadThroughput: -1,
    });
  }
  await page.evaluateOnNewDocument(() => {
    const check = () => {
      const field = document.activeElement;
      if (window.readyAt === undefined && field?.tagName === 'INPUT' &&
          field.selectionStart === 0 && field.selectionEnd === field.value.length) {
        window.readyAt = performance.now();
      }
    };
    document.addEventListener('focusin', check, true);
    document.addEventListener('select', check, true);
    document.addEventListener('selectionchange', check, true);
    // The form's own class alone, once the page is read: watching the whole
    // document while it is parsed weighed on the page measured (1.15 times
    // the static page for ready, 1.28 for the first paint, at 4x CPU, in one
    // run against 1.01 and 1.00 unwatched).
    document.addEventListener('DOMContentLoaded', () => {
      const form = document.querySelector('.forms-form');
      const check = () => {
        if (window.runningAt === undefined && form && !form.classList.contains('forms-prerendered') &&
            form.querySelector('[data-name="Button1"]')) {
          window.runningAt = performance.now();
        }
      };
      check();
      if (form) new MutationObserver(check).observe(form, { attributes: true, attributeFilter: ['class'] });
    });
  });
  await page.goto(session.url + path);
  await page.waitForFunction(() => window.readyAt !== undefined &&
    performance.getEntriesByName('first-contentful-paint').length > 0 &&
    document.querySelector('button') !== null && document.querySelector('.forms-prerendered') === null);
  const at = await page.evaluate(() => ({
    ready: window.readyAt,
    paint: performance.getEntriesByName('first-contentful-paint')[0].startTime,
    running: window.runningAt ?? performance.now(),
  }));
  await context.close();
  return at;
}

const session = await start(site);
try {
  for (let run = 1; run <= runs; ++run) {
    // How busy the machine was, beside the figures: on a machine shared
    // with other builds the same build's ratios move from run to run.
    console.log(`run ${run} of ${runs}: ${loads} alternating loads each, fresh browser contexts, ` +
                `interquartile means ` +
                `(the machine's load ${loadavg()[0].toFixed(1)} on ${availableParallelism()} processors):`);
    for (const condition of conditions) {
      await load(session, 'RefVal.html', condition);  // the browser's own first start, not counted
      await load(session, 'static.html', condition);
      const page = [], plain = [];
      for (let i = 0; i < loads; ++i) {  // alternating, so that both see the same machine
        page.push(await load(session, 'RefVal.html', condition));
        plain.push(await load(session, 'static.html', condition));
      }
      const of = (times, what) => interquartileMean(times.map((time) => time[what]));
      console.log(`  ${condition.name}:`);
      for (const [what, label, goal] of [['ready', 'ready for typing', 1.15],
                                         ['paint', 'first contentful paint', 1.1]]) {
        const ratio = of(page, what) / of(plain, what);
        const judged = verdict(Number(ratio.toFixed(2)), goal);
        if (judged === 'missed') missed.push(`run ${run}, ${condition.name}, ${label}`);
        console.log(`    ${label.padEnd(23)} ${of(page, what).toFixed(1).padStart(6)} ms against ` +
                    `${of(plain, what).toFixed(1).padStart(6)} ms: ${ratio.toFixed(2)}   ` +
                    `(goal: at most ${goal}) ${judged}`);
      }
      console.log(`    the program running     ${of(page, 'running').toFixed(1).padStart(6)} ms`);
    }
  }

  const sizes = {};
  for (const file of ['RefVal.html', 'RefVal.start.js', 'RefVal.js', 'RefVal.wasm']) {
    const bytes = await readFile(join(site, file));
    sizes[file] = [bytes.length, gzipSync(bytes, { level: 9 }).length];
  }
  const gzipped = Object.values(sizes).reduce((sum, [, zipped]) => sum + zipped, 0);
  console.log('what the page needs to start:');
  for (const [file, [raw, zipped]] of Object.entries(sizes)) {
    console.log(`  ${file.padEnd(15)} ${(raw / 1024).toFixed(1)} KB, ${(zipped / 1024).toFixed(1)} KB gzip-compressed`);
  }
  const size = verdict(gzipped / 1024, 40);
  if (size === 'missed') missed.push('what the page needs to start');
  console.log(`  together        ${(gzipped / 1024).toFixed(1)} KB gzip-compressed   (goal: at most 40 KB) ${size}`);

  const context = await session.browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.goto(session.url + 'RefVal.html');
  await tab.waitForFunction(() => document.querySelector('.forms-form:not(.forms-prerendered) button') !== null);
  const clicks = [];
  for (let run = 0; run < 5; ++run) {
    clicks.push(await tab.evaluate(async () => {
      const edit = document.querySelector('[data-name="Edit1"]');
      edit.value = 'x'.repeat(999_999) + '9';
      const frame = () => new Promise((done) => requestAnimationFrame(done));
      await frame();
      const clicked = performance.now();
      document.querySelector('[data-name="Button1"]').click();
      while (document.querySelector('dialog[open]') === null) await frame();
      await frame();  // drawn
      const shown = performance.now() - clicked;
      document.querySelector('dialog[open]').close();
      await frame();
      return shown;
    }));
  }
  await context.close();
  console.log('a click on a field of 1,000,000 characters to the error box drawn, median of 5:');
  const click = verdict(median(clicks), 500);
  if (click === 'missed') missed.push('a click to the error box');
  console.log(`  ${median(clicks).toFixed(1)} ms   (goal: at most 500 ms) ${click}`);
  console.log(missed.length ? `missed: ${missed.join('; ')}` : 'every goal met');
} finally {
  await session.close();
  await rm(site, { recursive: true, force: true });
}
