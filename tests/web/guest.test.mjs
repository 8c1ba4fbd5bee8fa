// The page as a guest: held in another site's page (a plain and a
// sandboxed frame), the one-file page served, the folder's page copied
// alone or with a file missing or wrong, and quiet under the strict policy
// the folder gives (RefVal.policy). REFVAL_WEB_DIR is the folder with
// RefVal.html.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { start } from './browser.mjs';
import { serve } from '../../tools/serve.mjs';

const folder = process.env.REFVAL_WEB_DIR;
assert.ok(folder, 'REFVAL_WEB_DIR names the folder of the page');
const readme = await readFile(fileURLToPath(new URL('../../README.md', import.meta.url)), 'utf8');
// The strict policy the folder gives, with the hashes of the page's own
// inline style and script.
const folderPolicy = (await readFile(join(folder, 'RefVal.policy'), 'utf8')).trim();
const teachers = await readFile(fileURLToPath(new URL('../../docs/teachers.md', import.meta.url)), 'utf8');
const field = (name) => `[data-name="${name}"]`;

let session;
before(async () => { session = await start(folder); });
after(async () => { await session?.close(); });

async function newPage(t, where = session) {
  const context = await where.browser.createBrowserContext();
  t.after(() => context.close().catch(() => {}));  // its browser may be closed already
  return context.newPage();
}
async function started(t, site, options) {
  const own = await start(site, options);
  t.after(() => own.close());
  return own;
}
// Only the page's own files, as `cmake --install` lays them out.
async function copyOfPage(t, only = (file) => /^RefVal/.test(file)) {
  const copy = await mkdtemp(join(tmpdir(), 'refval-guest-'));
  t.after(() => rm(copy, { recursive: true, force: true }));
  for (const file of await readdir(folder)) {
    if (only(file)) await cp(join(folder, file), join(copy, file), { recursive: true });
  }
  return copy;
}
// The one sentence the page shows, and whether a form is seen.
function shown(page) {
  return page.evaluate(() => {
    const seen = (element) => element !== null && element.getBoundingClientRect().height > 0;
    const sentences = [...document.querySelectorAll('#refval-failure, #refval-stopped')].filter(seen);
    return { sentences: sentences.map((s) => s.innerText), form: seen(document.querySelector('.forms-form')) };
  });
}

describe('held in another site\'s page', () => {
  // The README's frame for a course page, and a sandboxed one as course
  // platforms give.
  const snippet = readme.match(/<iframe [^>]*><\/iframe>/)?.[0];
  test('the README gives the frame, with its size', () => {
    assert.ok(snippet, 'an <iframe> in the README');
    assert.match(snippet, /width="\d+"/);
    assert.match(snippet, /height="\d+"/);
  });
  for (const [kind, attributes] of [['plain', ''], ['sandboxed', ' sandbox="allow-scripts allow-forms"']]) {
    test(`in a ${kind} frame of another origin it starts and computes, and leaves the host's focus`, async (t) => {
      const host = await mkdtemp(join(tmpdir(), 'refval-host-'));
      t.after(() => rm(host, { recursive: true, force: true }));
      const frame = snippet.replace(/src="[^"]*"/, `src="${session.url}RefVal.html"`)
        .replace('<iframe ', `<iframe${attributes} `);
      await writeFile(join(host, 'course.html'), `<!doctype html><title>Курс</title>
<p><label>Ответ <input id="answer"></label></p>${frame}
<script>document.getElementById('answer').focus();</script>`);
      const { server, url } = await serve(host);  // another port: another origin
      t.after(() => new Promise((done) => server.close(done)));
      const page = await newPage(t);
      const errors = [];
      page.on('pageerror', (error) => errors.push(error.message));
      await page.goto(url + 'course.html');
      const inner = await (await page.waitForSelector('iframe')).contentFrame();
      await inner.waitForFunction(() => document.querySelector('.forms-form:not([hidden]) button:enabled') !== null,
                                  { timeout: 10000 });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'answer', 'the host keeps its focus');
      assert.equal(await inner.evaluate(() => document.hasFocus()), false);
      const fits = await inner.evaluate(() => [document.documentElement.scrollWidth <= innerWidth,
                                               document.documentElement.scrollHeight <= innerHeight]);
      assert.deepEqual(fits, [true, true], 'the form fits the frame');
      await inner.click(field('Edit1'));
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyA');
      await page.keyboard.up('Control');
      await page.keyboard.type('7');
      await inner.$eval(field('Edit2'), (element) => { element.value = '9'; });
      await inner.click(field('Button1'));
      assert.deepEqual(await inner.$$eval([field('Edit3'), field('Edit4')].join(), (e) => e.map((x) => x.value)),
                       ['35', '9']);
      assert.deepEqual(errors, []);
    });
  }
});

describe('the one-file page', () => {
  test('served, it asks for nothing it does not carry: no worker, no manifest, no failed request', async (t) => {
    // What the server is asked (a worker's script too, which the page's
    // own requests do not show), and what the page sees fail.
    const own = await started(t, folder);
    const asked = [];
    own.server.on('request', (request) => asked.push(request.url));
    const page = await newPage(t, own);
    page.on('requestfailed', (request) => asked.push(`failed ${request.url()}`));
    page.on('response', (response) => { if (response.status() >= 400) asked.push(`${response.status()} ${response.url()}`); });
    await page.goto(own.url + 'RefVal-one-file/RefVal.html');
    await page.waitForFunction(() => document.querySelector('button:enabled') !== null, { timeout: 10000 });
    await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));  // past the load event
    assert.deepEqual(asked, ['/RefVal-one-file/RefVal.html']);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((r) => r.length)), 0);
  });

  test('under a strict policy it says why it cannot start', async (t) => {
    const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
    const strict = await started(t, folder, { served: { headers: { 'Content-Security-Policy': policy } } });
    const page = await newPage(t, strict);
    await page.goto(strict.url + 'RefVal-one-file/RefVal.html');
    const { sentences, form } = await shown(page);
    assert.equal(sentences.length, 1, `one sentence: ${sentences}`);
    assert.match(sentences[0], /^RefVal не может запуститься: политика безопасности сайта \(Content-Security-Policy\)/);
    assert.equal(form, false);
  });
});

describe('copied incomplete or wrong, a sentence naming the cause, never a dead form', () => {
  const cases = [
    ['the page copied alone', (file) => file === 'RefVal.html', {}, /нет файла RefVal\.start\.js/],
    ['RefVal.start.js missing', (file) => /^RefVal/.test(file) && file !== 'RefVal.start.js', {},
     /нет файла RefVal\.start\.js/],
    ['RefVal.js missing', (file) => /^RefVal/.test(file) && file !== 'RefVal.js', {},
     /нет файла RefVal\.js рядом со страницей \(сервер ответил 404\)/],
    ['RefVal.wasm missing', (file) => /^RefVal/.test(file) && file !== 'RefVal.wasm', {},
     /нет файла RefVal\.wasm рядом со страницей \(сервер ответил 404\)/],
    ['RefVal.js served as text/plain', undefined,
     { types: { 'RefVal.js': 'text/plain' }, headers: { 'X-Content-Type-Options': 'nosniff' } },
     /сервер отдаёт файл RefVal\.js с типом «text\/plain»/],
    ['RefVal.wasm damaged', undefined, { damage: 'RefVal.wasm' }, /файл RefVal\.wasm повреждён/],
    ['served under a policy that refuses its inline script', undefined,
     { headers: { 'Content-Security-Policy': "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'" } },
     /не разрешает скрипт внутри страницы, отдавайте страницу с политикой из файла RefVal\.policy/],
  ];
  for (const [cause, only, { damage, ...served }, sentence] of cases) {
    test(cause, async (t) => {
      const copy = await copyOfPage(t, only);
      if (damage) await writeFile(join(copy, damage), '<!doctype html><title>Not found</title>');
      const where = await started(t, copy, { served });
      const page = await newPage(t, where);
      await page.goto(where.url + 'RefVal.html');
      await page.waitForFunction(() => [...document.querySelectorAll('#refval-failure, #refval-stopped')]
        .some((element) => element.getBoundingClientRect().height > 0), { timeout: 10000 });
      const { sentences, form } = await shown(page);
      assert.equal(sentences.length, 1, `one sentence: ${sentences}`);
      assert.match(sentences[0], sentence);
      assert.match(sentences[0], /^RefVal не может запуститься: .*\.$/);
      assert.equal(form, false, 'no form that cannot answer');
    });
  }

  test('without JavaScript, the one sentence is <noscript>\'s', async (t) => {
    const page = await newPage(t);
    await page.setJavaScriptEnabled(false);
    await page.goto(session.url + 'RefVal.html');
    const seen = await page.evaluate(() => document.body.innerText.trim());
    assert.match(seen, /RefVal — программа на JavaScript и WebAssembly: включите JavaScript/);
    assert.doesNotMatch(seen, /не может запуститься/);
  });

  test('opened from the file system alone, the same', async (t) => {
    const copy = await copyOfPage(t, (file) => file === 'RefVal.html');
    const page = await newPage(t);
    await page.goto(pathToFileURL(join(copy, 'RefVal.html')).href);
    await page.waitForFunction(() => document.querySelector('#refval-stopped')?.getBoundingClientRect().height > 0,
                               { timeout: 10000 });
    const { sentences, form } = await shown(page);
    assert.equal(sentences.length, 1);
    assert.match(sentences[0], /нет файла RefVal\.start\.js/);
    assert.equal(form, false);
  });
});

describe('quiet and tidy', () => {
  test('under the folder\'s strict policy nothing is refused and the console says nothing', async (t) => {
    assert.match(folderPolicy, /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-[^']+'; style-src 'self'( 'sha256-[^']+')+$/);
    for (const where of [session, await started(t, folder, { served: { headers: { 'Content-Security-Policy': folderPolicy } } })]) {
      const page = await newPage(t, where);
      const said = [];
      page.on('console', (message) => said.push(`${message.type()}: ${message.text()}`));
      page.on('pageerror', (error) => said.push(`error: ${error.message}`));
      await page.evaluateOnNewDocument(() => {
        document.addEventListener('securitypolicyviolation', (e) => console.error(`refused ${e.effectiveDirective}`));
      });
      await page.goto(where.url + 'RefVal.html');
      await page.waitForFunction(() => document.querySelector('button:enabled') !== null, { timeout: 10000 });
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.$eval(field('Edit1'), (element) => { element.value = 'x'; });
      await page.click(field('Button1'));
      await page.waitForSelector('dialog[open]');
      assert.deepEqual(said, [], where === session ? 'no policy' : 'the folder\'s policy');
      assert.equal((await shown(page)).sentences.length, 0);
    }
  });

  // What a teacher's server sends, copied from the guide's snippets for
  // nginx, apache2 and lighttpd: the page starts under each.
  const snippetPolicies = [...teachers.matchAll(/"(default-src 'self';[^"]*)"/g)].map((match) => match[1]);
  test('under the teachers\' guide\'s policies it starts and computes, only its style refused', async (t) => {
    assert.equal(snippetPolicies.length, 3, 'a policy in each snippet');
    for (const policy of new Set(snippetPolicies)) {
      const where = await started(t, folder, { served: { headers: { 'Content-Security-Policy': policy } } });
      const page = await newPage(t, where);
      await page.evaluateOnNewDocument(() => {
        window.refused = [];
        document.addEventListener('securitypolicyviolation', (e) => refused.push(e.effectiveDirective));
      });
      await page.goto(where.url + 'RefVal.html');
      await page.waitForFunction(() => document.querySelector('.forms-form:not(.forms-prerendered) button') !== null ||
                                       document.querySelector('#refval-stopped')?.getBoundingClientRect().height > 0,
                                 { timeout: 10000 });
      assert.equal((await shown(page)).sentences.length, 0, `no sentence under ${policy}`);
      await page.$eval(field('Edit1'), (element) => { element.value = '7'; });
      await page.$eval(field('Edit2'), (element) => { element.value = '9'; });
      await page.click(field('Button1'));
      assert.deepEqual(await page.$$eval([field('Edit3'), field('Edit4')].join(), (e) => e.map((x) => x.value)),
                       ['35', '9']);
      assert.deepEqual([...new Set(await page.evaluate(() => window.refused))], ['style-src-elem']);
    }
  });

  test('axe-core finds nothing, not even a best practice, on the page and with its error box open', async (t) => {
    const axe = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    const page = await newPage(t);
    await page.goto(session.url + 'RefVal.html');
    await page.waitForFunction(() => document.querySelector('button:enabled') !== null, { timeout: 10000 });
    await page.addScriptTag({ content: axe });
    const found = () => page.evaluate(async () => {
      const { violations } = await axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'best-practice'] });
      return violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    });
    assert.deepEqual(await found(), [], 'the page');
    await page.$eval(field('Edit1'), (element) => { element.value = 'x'; });
    await page.click(field('Button1'));
    await page.waitForSelector('dialog[open]');
    assert.deepEqual(await found(), [], 'the error box');
  });

  // The heading is laid out only after the first paint (page.css): each
  // way the page can end up gives it back to screen readers.
  const running = () => document.querySelector('button:enabled') !== null;
  const saying = () => [...document.querySelectorAll('#refval-failure, #refval-stopped')]
    .some((element) => element.getBoundingClientRect().height > 0);
  const headingCases = [
    ['the folder\'s page', 'RefVal.html', {}, running],
    ['the one-file page', 'RefVal-one-file/RefVal.html', {}, running],
    ['the folder\'s page without RefVal.start.js', 'RefVal.html',
     { only: (file) => /^RefVal/.test(file) && file !== 'RefVal.start.js' }, saying],
    ['the folder\'s page without RefVal.js', 'RefVal.html',
     { only: (file) => /^RefVal/.test(file) && file !== 'RefVal.js' }, saying],
    ['the folder\'s page with a policy that refuses its inline script', 'RefVal.html',
     { served: { headers: { 'Content-Security-Policy': folderPolicy.replace(/script-src [^;]*/, "script-src 'self' 'wasm-unsafe-eval'") } } },
     saying],
  ];
  for (const [where, path, { only, served }, settled] of headingCases) {
    test(`a description, one main landmark, and the caption as the heading screen readers list: ${where}`, async (t) => {
      const site = only || served ? await started(t, only ? await copyOfPage(t, only) : folder, { served }) : session;
      const page = await newPage(t, site);
      await page.goto(site.url + path);
      await page.waitForFunction(settled, { timeout: 10000 });
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 100))));
      assert.ok((await page.$eval('meta[name=description]', (meta) => meta.content)).length > 50);
      const client = await page.createCDPSession();
      const { nodes } = await client.send('Accessibility.getFullAXTree');
      const of = (role) => nodes.filter((node) => !node.ignored && node.role?.value === role);
      assert.equal(of('main').length, 1);
      assert.deepEqual(of('heading').map((node) => node.name?.value), ['Передача по ссылке и значению']);
      const heading = await page.$eval('h1', (h) => h.getBoundingClientRect().height);
      assert.ok(heading <= 1, 'the heading takes no room on the screen');
    });
  }
});

describe('installing', () => {
  test('the folder\'s page can still be installed as an app, its worker scoped to the page', async (t) => {
    // In the browser's own profile: a context of its own is private, where
    // nothing installs.
    const page = await session.browser.newPage();
    t.after(() => page.close().catch(() => {}));
    await page.goto(session.url + 'RefVal.html');
    await page.waitForFunction(() => document.querySelector('button:enabled') !== null, { timeout: 10000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.map((e) => e.errorId), []);
    const { url, data } = await client.send('Page.getAppManifest');
    assert.equal(url, session.url + 'RefVal.webmanifest');
    assert.equal(JSON.parse(data).scope, 'RefVal.html');
  });
});

describe('the error box', () => {
  // The lines of the box's message as the screen shows them.
  const lines = (page) => page.$eval('dialog[open] p', (text) => {
    const range = document.createRange();
    range.selectNodeContents(text);
    return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
  });
  test('breaks a long run where the box is full, not at a fixed 80 characters', async (t) => {
    const page = await newPage(t);
    await page.setViewport({ width: 1024, height: 768 });
    await page.goto(session.url + 'RefVal.html');
    await page.waitForFunction(() => document.querySelector('button:enabled') !== null, { timeout: 10000 });
    const run = 'x'.repeat(100);  // more than 80, and the whole line fits at 1024 pixels
    for (const [width, expected] of [[1024, (n) => n === 1], [320, (n) => n >= 3]]) {
      await page.setViewport({ width, height: 768 });
      await page.$eval(field('Edit1'), (element, value) => { element.value = value; }, run);
      await page.click(field('Button1'));
      await page.waitForSelector('dialog[open]');
      const shown = await lines(page);
      assert.ok(expected(shown), `${shown} lines at ${width} pixels`);
      assert.equal(await page.$eval('dialog[open] p', (text) => text.textContent.includes('\n')), false);
      await page.keyboard.press('Escape');
      await page.waitForFunction(() => document.querySelector('dialog[open]') === null);
    }
  });
});
