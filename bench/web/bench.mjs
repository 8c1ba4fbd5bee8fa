// node bench/web/bench.mjs FOLDER: the page in headless Chromium, against
// its goals. FOLDER holds RefVal.html, RefVal.js and RefVal.wasm (a web
// build's app/ folder, or what `cmake --install` of it lays out).
//   - navigation to the form ready for typing (the first field focused),
//     median of 15 loads in fresh browser contexts, beside a static page
//     of the same nine elements and no script: goal, at most 1.5 times it;
//   - the page's .wasm and .js, gzip-compressed: goal, at most 40 KB;
//   - a click on a field of a million characters to the error box on the
//     screen, median of 5: goal, at most 0.5 s.
import { cp, mkdtemp, readFile, rm } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { start } from '../../tests/web/browser.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node bench/web/bench.mjs FOLDER');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const site = await mkdtemp(join(tmpdir(), 'refval-bench-'));
await cp(folder, site, { recursive: true });
await cp(join(here, 'static.html'), join(site, 'static.html'));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The moment the first field has the focus, from the navigation's start.
async function readyAt(session, path) {
  const context = await session.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('focusin', (event) => {
      if (event.target.tagName === 'INPUT' && window.readyAt === undefined) {
        window.readyAt = performance.now();
      }
    }, true);
  });
  await page.goto(session.url + path);
  await page.waitForFunction(() => window.readyAt !== undefined);
  const at = await page.evaluate(() => window.readyAt);
  await context.close();
  return at;
}

const session = await start(site);
try {
  await readyAt(session, 'RefVal.html');  // the browser's own first start, not counted
  await readyAt(session, 'static.html');
  const page = [], plain = [];
  for (let run = 0; run < 15; ++run) {  // alternating, so that both see the same machine
    page.push(await readyAt(session, 'RefVal.html'));
    plain.push(await readyAt(session, 'static.html'));
  }
  const ratio = median(page) / median(plain);
  console.log('navigation to the form ready for typing, median of 15 fresh loads:');
  console.log(`  the program's page  ${median(page).toFixed(1)} ms`);
  console.log(`  the static page     ${median(plain).toFixed(1)} ms`);
  console.log(`  ratio               ${ratio.toFixed(2)}   (goal: at most 1.5)`);

  const sizes = {};
  for (const file of ['RefVal.wasm', 'RefVal.js']) {
    const bytes = await readFile(join(site, file));
    sizes[file] = [bytes.length, gzipSync(bytes, { level: 9 }).length];
  }
  const gzipped = sizes['RefVal.wasm'][1] + sizes['RefVal.js'][1];
  console.log('what the page downloads:');
  for (const [file, [raw, zipped]] of Object.entries(sizes)) {
    console.log(`  ${file.padEnd(12)} ${(raw / 1024).toFixed(1)} KB, ${(zipped / 1024).toFixed(1)} KB gzip-compressed`);
  }
  console.log(`  together         ${(gzipped / 1024).toFixed(1)} KB gzip-compressed   (goal: at most 40 KB)`);

  const context = await session.browser.createBrowserContext();
  const tab = await context.newPage();
  await tab.goto(session.url + 'RefVal.html');
  await tab.waitForFunction(() => document.activeElement?.tagName === 'INPUT');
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
  console.log(`  ${median(clicks).toFixed(1)} ms   (goal: at most 500 ms)`);
} finally {
  await session.close();
  await rm(site, { recursive: true, force: true });
}
