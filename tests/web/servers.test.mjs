// node servers.test.mjs, REFVAL_SERVER naming one of tests/web/servers.mjs:
// the page on that real server with Debian's defaults, as a teacher puts it
// there: at a school site's root beside the site's own pages, and a new
// build copied over an old one, seen by a visitor who came before. Exits
// 77 (skipped) where the server is not installed. REFVAL_WEB_DIR is the
// folder with RefVal.html.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmod, cp, mkdir, mkdtemp, readFile, readdir, rm, utimes, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { start } from './browser.mjs';
import { installed, servers, startServer } from './servers.mjs';

const folder = process.env.REFVAL_WEB_DIR;
const name = process.env.REFVAL_SERVER;
assert.ok(folder && servers[name], 'REFVAL_WEB_DIR names the page\'s folder, REFVAL_SERVER a server');
if (!installed(name)) {
  console.log(`skipped: ${servers[name].program} is not installed (Debian's ${name})`);
  process.exit(77);
}

const field = (control) => `[data-name="${control}"]`;
async function computes(page) {
  await page.$eval(field('Edit1'), (element) => { element.value = '7'; });
  await page.$eval(field('Edit2'), (element) => { element.value = '9'; });
  await page.click(field('Button1'));
  return page.$$eval([field('Edit3'), field('Edit4')].join(), (edits) => edits.map((e) => e.value));
}
async function running(page) {
  await page.waitForFunction(() => document.querySelector('.forms-form:not([hidden]) button:enabled') !== null,
                             { timeout: 10000 });
}
async function kept(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}
// The page's files, only what `cmake --install` lays out (the build folder
// holds the build's own files too).
async function copyPage(to) {
  for (const file of await readdir(folder)) {
    if (/^RefVal/.test(file)) await cp(join(folder, file), join(to, file), { recursive: true });
  }
}
async function aged(path, days) {
  const then = new Date(Date.now() - days * 86400_000);
  for (const entry of await readdir(path, { withFileTypes: true })) {
    if (entry.isDirectory()) await aged(join(path, entry.name), days);
    await utimes(join(path, entry.name), then, then);
  }
}

let session, work;
before(async () => {
  session = await start(folder);
  work = await mkdtemp(join(tmpdir(), `refval-${name}-site-`));
  // A server run as root reads it as another user.
  await chmod(work, 0o755);
});
after(async () => {
  await session?.close();
  await rm(work, { recursive: true, force: true });
});

test(`${name}: at a school site's root, the page answers for itself alone, online and offline`, async (t) => {
  const site = join(work, 'school');
  await mkdir(join(site, 'about'), { recursive: true });
  const home = '<!doctype html><title>Школа №1</title><p>Главная страница школы';
  await writeFile(join(site, 'index.html'), home);
  await writeFile(join(site, 'news.html'), '<!doctype html><title>Новости</title><p>Новости школы');
  await writeFile(join(site, 'about', 'index.html'), '<!doctype html><title>О школе</title><p>О школе');
  await copyPage(site);
  assert.equal(await readFile(join(site, 'index.html'), 'utf8'), home, 'the school\'s home page is its own');

  const server = await startServer(name, site);
  let stopped = false;
  t.after(() => stopped || server.stop());
  const context = await session.browser.createBrowserContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(server.url + 'RefVal.html');
  await running(page);
  await kept(page);
  assert.deepEqual(await page.evaluate(() => Promise.all(['/', '/news.html', '/about/'].map(
    (path) => navigator.serviceWorker.getRegistration(path).then((r) => r?.scope ?? null)))),
  [null, null, null], 'no worker for the site\'s other pages');
  assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistration(location.href).then((r) => r.scope)),
               server.url + 'RefVal.html');
  for (const path of ['', 'news.html', 'about/']) {
    await page.goto(server.url + path);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null, `${path} not controlled`);
    assert.doesNotMatch(await page.title(), /ссылке/, path);
  }

  await server.stop();
  stopped = true;
  await page.goto(server.url + 'RefVal.html');
  await running(page);
  assert.deepEqual(await computes(page), ['35', '9'], 'offline, the page computes');
  // Visited or not, the site's other pages are the network's: gone with it.
  for (const path of ['', 'news.html', 'about/', 'never-visited.html', 'RefVal.html.old']) {
    const answer = await page.goto(server.url + path).then((response) => response?.status(), (error) => error.message);
    assert.match(String(answer), /ERR_CONNECTION_REFUSED/, `${path}: ${answer}`);
  }
});

test(`${name}: a new build copied over an old one shows on a returning visitor's next visit, whole`, async (t) => {
  const site = join(work, 'course');
  await mkdir(site, { recursive: true });
  await copyPage(site);
  // Ten days old: with no Cache-Control, a browser keeps it fresh for a day.
  await aged(site, 10);
  const server = await startServer(name, site);
  t.after(() => server.stop());
  const context = await session.browser.createBrowserContext();
  t.after(() => context.close());
  const page = await context.newPage();
  await page.goto(server.url + 'RefVal.html');
  await running(page);
  await kept(page);
  await page.goto(server.url + 'RefVal.html');  // the browser's cache filled through the worker too
  await running(page);

  // The next build: another version, a page and a program that say so.
  const next = join(work, 'next');
  await mkdir(next);
  await copyPage(next);
  const version = (await readFile(join(next, 'RefVal.sw.js'), 'utf8')).match(/var version = '([0-9a-f]+)'/)[1];
  const nextVersion = '0123456789abcdef';
  const edit = async (file, change) => writeFile(join(next, file), change(await readFile(join(next, file), 'utf8')));
  await edit('RefVal.html', (html) => html.replaceAll(version, nextVersion)
    .replace('<title>', '<meta name="refval-build" content="next">\n<title>'));
  await edit('RefVal.sw.js', (code) => code.replaceAll(version, nextVersion));
  await edit('RefVal.js', (code) => `${code}\nwindow.refvalBuild = 'next';\n`);
  const stamp = async () => {
    const { headers } = await fetch(server.url + 'RefVal.html', { method: 'HEAD' });
    return `${headers.get('etag')} ${headers.get('last-modified')}`;
  };
  const before = await stamp();
  await cp(next, site, { recursive: true });
  // The visitor comes back once the server has seen the copy (lighttpd
  // looks at a file again a second or so after it last did).
  for (const until = Date.now() + 10000; (await stamp()) === before && Date.now() < until;) {
    await new Promise((done) => setTimeout(done, 100));
  }

  await page.goto(server.url + 'RefVal.html');
  await running(page);
  const seen = await page.evaluate(() => ({
    page: document.querySelector('meta[name=refval-build]')?.content ?? 'old',
    program: window.refvalBuild ?? 'old',
    files: performance.getEntriesByType('resource').map((entry) => entry.name)
      .filter((url) => /RefVal\.(start\.js|js|wasm)\b/.test(url)).map((url) => url.split('/').pop()),
  }));
  assert.deepEqual([seen.page, seen.program], ['next', 'next'], 'the new page and program');
  assert.deepEqual(seen.files.sort(), [`RefVal.js?v=${nextVersion}`, `RefVal.start.js?v=${nextVersion}`,
                                       `RefVal.wasm?v=${nextVersion}`], 'every file of the new build');
  assert.deepEqual(await computes(page), ['35', '9']);
  // The new worker keeps the new build, and only it.
  await page.waitForFunction((v) => caches.keys().then((keys) => keys.join() === `RefVal ${v} ${location.href}`),
                             { timeout: 10000 }, nextVersion);
});
