// What every page test starts: a static server of its own on 127.0.0.1
// serving a folder, and Debian's Chromium, headless, in a throwaway profile
// whose sans-serif face is pinned (DejaVu Sans, whose 11-pixel text
// measures 13, as the layout was made for).
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { crop, decode } from './pictures.mjs';
import { serve } from '../../tools/serve.mjs';

export function chromiumPath() {
  if (process.env.REFVAL_CHROMIUM) return process.env.REFVAL_CHROMIUM;
  // Debian's wrapper in /usr/bin is a shell script; the program itself:
  for (const path of ['/usr/lib/chromium/chromium', '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (existsSync(path)) return path;
  }
  return 'chromium';
}

// webprefs: more of Chromium's page preferences (a minimum font size, say);
// served: what the server does otherwise (tools/serve.mjs).
export async function start(folder, { webprefs = {}, served = {} } = {}) {
  const { server, url } = await serve(folder, 0, served);
  const profile = await mkdtemp(join(tmpdir(), 'refval-profile-'));
  await mkdir(join(profile, 'Default'));
  await writeFile(join(profile, 'Default', 'Preferences'), JSON.stringify({
    webkit: { webprefs: { fonts: { sansserif: { Zyyy: 'DejaVu Sans' } }, ...webprefs } },
  }));
  const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--disable-quic', '--disable-gpu', '--hide-scrollbars'];
  // Root cannot start Chromium sandboxed; the users of the page are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir: profile, args,
  });
  return {
    url,
    browser,
    server,
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A page in a context of its own, the program running (its button
// answers) and ready for typing. `url`: a path under the session's server,
// or a whole address (file://...). `before(page)` runs before it is opened.
export async function openProgram(session, url = 'RefVal.html',
                                  { before = async () => {}, viewport = { width: 1024, height: 768 } } = {}) {
  const context = await session.browser.createBrowserContext();
  await context.overridePermissions(new URL(session.url).origin,
                                    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await context.newPage();
  page.on('close', () => context.close().catch(() => {}));
  await page.setViewport(viewport);
  await before(page);
  await page.goto(/^[a-z]+:/.test(url) ? url : session.url + url);
  await page.waitForFunction(() => document.querySelector('.forms-form:not(.forms-prerendered):not([hidden]) button') !== null &&
                                   document.activeElement?.tagName === 'INPUT', { timeout: 30000 });
  return page;
}

// Every control's place and size on the form, and the form's place and size
// (`form`) on the page.
export function geometry(page) {
  return page.evaluate(() => {
    const form = document.querySelector('.forms-form:not([hidden])');
    const box = form.getBoundingClientRect();
    const controls = {};
    for (const element of form.children) {
      const r = element.getBoundingClientRect();
      controls[element.dataset.name] = [r.left - box.left, r.top - box.top, r.width, r.height];
    }
    return { form: [box.left, box.top, box.width, box.height], controls };
  });
}

// The page in each engine, driven by what users press: Chromium through the
// DevTools protocol and Firefox ESR through WebDriver BiDi (both by
// puppeteer), WebKitGTK through WebDriver (WebKitWebDriver and its
// MiniBrowser, on the X display the test runs on). Each answers the same
// few calls: open(), run(function, ...arguments) in the page,
// press(key, {shift}), type(text), click(selector), clickAt(x, y) at a
// point of the page, picture(selector) (the element as drawn: its pixels,
// see pictures.mjs, and `png`, a file to look at), close().
export const engines = {
  chromium: {
    program: chromiumPath(),
    start: startChromium,
  },
  firefox: {
    program: process.env.REFVAL_FIREFOX ?? '/usr/bin/firefox-esr',
    start: startFirefox,
  },
  webkit: {
    program: process.env.REFVAL_WEBKIT_DRIVER ?? '/usr/bin/WebKitWebDriver',
    start: startWebKit,
  },
};

// Firefox's fonts as the Chromium profile's: DejaVu Sans for sans-serif.
const firefoxPreferences = {
  'font.name.sans-serif.x-western': 'DejaVu Sans',
  'font.name.sans-serif.x-cyrillic': 'DejaVu Sans',
};

// The calls on a page that puppeteer drives; close() ends it.
function puppeteerCalls(page, close) {
  const shift = async (key, down) => { if (down) await page.keyboard[key]('Shift'); };
  return {
    run: (fn, ...args) => page.evaluate(fn, ...args),
    async press(key, { shift: withShift = false } = {}) {
      await shift('down', withShift);
      await page.keyboard.press(key);
      await shift('up', withShift);
    },
    type: (text) => page.keyboard.type(text),
    click: (selector) => page.click(selector),
    clickAt: (x, y) => page.mouse.click(x, y),
    async picture(selector) {
      const png = Buffer.from(await (await page.$(selector)).screenshot());
      return { ...decode(png), png };
    },
    close,
  };
}

async function startChromium(folder) {
  const session = await start(folder);
  return {
    url: session.url,
    async open(path = 'RefVal.html') {
      const page = await openProgram(session, path);
      return puppeteerCalls(page, () => page.close());
    },
    close: () => session.close(),
  };
}

async function startFirefox(folder) {
  const { server, url } = await serve(folder, 0, {});
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: engines.firefox.program, headless: true,
    extraPrefsFirefox: firefoxPreferences,
  });
  return {
    url,
    async open(path = 'RefVal.html') {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1024, height: 768 });
      await page.goto(url + path);
      await page.waitForFunction(programRunning, { timeout: 10000 });
      return puppeteerCalls(page, () => context.close());
    },
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
    },
  };
}

// The page's program has taken its form over.
const programRunning = () => document.querySelector('.forms-form:not(.forms-prerendered):not([hidden]) button') !== null &&
                             document.activeElement?.tagName === 'INPUT';

// WebDriver's codes for the keys the tests press.
const webDriverKeys = { Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Space: ' ', Shift: '\uE008',
                        End: '\uE010', Home: '\uE011' };

async function startWebKit(folder) {
  const { server, url } = await serve(folder, 0, {});
  const port = await new Promise((done) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => done(free));
    });
  });
  const driver = spawn(engines.webkit.program, [`--port=${port}`], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method, headers: { 'content-type': 'application/json' }, body: body && JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  }
  // The driver answers once it listens.
  for (let tries = 0; ; ++tries) {
    try {
      await call('GET', '/status');
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await new Promise((done) => setTimeout(done, 50));
    }
  }
  return {
    url,
    async open(path = 'RefVal.html') {
      const { sessionId } = await call('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': {
          binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
          args: ['--automation', '--sans-serif-font-family=DejaVu Sans'],
        } } },
      });
      const session = `/session/${sessionId}`;
      await call('POST', `${session}/window/rect`, { width: 1024, height: 768 });
      await call('POST', `${session}/url`, { url: url + path });
      const run = (fn, ...args) => call('POST', `${session}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
                 Promise.resolve((${fn}).apply(null, [...arguments].slice(0, -1))).then(done);`,
        args,
      });
      const keys = (actions) => call('POST', `${session}/actions`, { actions: [{ type: 'key', id: 'keys', actions }] });
      const deadline = Date.now() + 10000;
      while (!(await run(programRunning))) {
        if (Date.now() > deadline) throw new Error('the program did not start in WebKit');
        await new Promise((done) => setTimeout(done, 50));
      }
      return {
        run,
        async press(key, { shift = false } = {}) {
          const code = webDriverKeys[key] ?? key;
          const held = shift ? [{ type: 'keyDown', value: webDriverKeys.Shift }] : [];
          await keys([...held, { type: 'keyDown', value: code }, { type: 'keyUp', value: code },
                      ...(shift ? [{ type: 'keyUp', value: webDriverKeys.Shift }] : [])]);
        },
        type: (text) => keys([...text].flatMap((c) => [{ type: 'keyDown', value: c }, { type: 'keyUp', value: c }])),
        async click(selector) {
          const element = await call('POST', `${session}/element`, { using: 'css selector', value: selector });
          await call('POST', `${session}/element/${Object.values(element)[0]}/click`, {});
        },
        clickAt: (x, y) => call('POST', `${session}/actions`, { actions: [{
          type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
          actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
                    { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
        }] }),
        // WebKitWebDriver's picture of an element comes out black here:
        // the element's part of the page's picture instead.
        async picture(selector) {
          const box = await run((s) => {
            const r = document.querySelector(s).getBoundingClientRect();
            return [r.left, r.top, r.width, r.height].map(Math.round);
          }, selector);
          const png = Buffer.from(await call('GET', `${session}/screenshot`), 'base64');
          return { ...crop(decode(png), ...box), png };
        },
        close: () => call('DELETE', session),
      };
    },
    async close() {
      driver.kill();
      await new Promise((done) => server.close(done));
    },
  };
}
