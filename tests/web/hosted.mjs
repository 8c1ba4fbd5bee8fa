// hosted.mjs URL...: opens each address in headless Chromium, as a visitor
// would, and computes 7 and 9 there; prints one line for each, and exits
// non-zero unless every one showed 35 and 9 with no request of the page's
// failing. For the pages the hosting test puts on real servers.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { chromiumPath } from './browser.mjs';

const profile = await mkdtemp(join(tmpdir(), 'refval-hosted-'));
const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update',
              '--disable-sync', '--disable-gpu'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true,
                                         userDataDir: profile, args });
const field = (name) => `[data-name="${name}"]`;
let failed = 0;
for (const url of process.argv.slice(2)) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const refused = [];
  page.on('response', (response) => {
    if (response.status() >= 400) refused.push(`${response.status()} ${response.url()}`);
  });
  page.on('requestfailed', (request) => refused.push(`failed ${request.url()}`));
  let result;
  try {
    await page.goto(url);
    await page.waitForFunction(() => document.querySelector('.forms-form:not([hidden]) button:enabled') !== null,
                               { timeout: 15000 });
    await page.$eval(field('Edit1'), (element) => { element.value = '7'; });
    await page.$eval(field('Edit2'), (element) => { element.value = '9'; });
    await page.click(field('Button1'));
    result = await page.$$eval([field('Edit3'), field('Edit4')].join(','), (all) => all.map((e) => e.value));
  } catch (error) {
    result = [String(error.message).split('\n')[0]];
  }
  const good = result.join(' ') === '35 9' && refused.length === 0;
  if (!good) failed++;
  console.log(`${good ? 'ok' : 'FAILED'}: ${url} computes 7, 9 as ${result.join(', ')}` +
              (refused.length ? `; refused: ${refused.join(', ')}` : ''));
  await context.close();
}
await browser.close();
await rm(profile, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
