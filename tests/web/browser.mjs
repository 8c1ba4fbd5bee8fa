// What every page test starts: a static server of its own on 127.0.0.1
// serving a folder, and Debian's Chromium, headless, in a throwaway profile
// whose sans-serif face is pinned (DejaVu Sans, whose 11-pixel text
// measures 13, as the layout was made for).
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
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
                                   document.activeElement?.tagName === 'INPUT', { timeout: 10000 });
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
