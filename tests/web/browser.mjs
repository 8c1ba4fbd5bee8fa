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

// webprefs: more of Chromium's page preferences (a minimum font size, say).
export async function start(folder, { webprefs = {} } = {}) {
  const { server, url } = await serve(folder);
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
    async close() {
      await browser.close();
      await new Promise((done) => server.close(done));
      await rm(profile, { recursive: true, force: true });
    },
  };
}

// A page in a context of its own, the program ready for typing.
export async function openProgram(session, path = 'RefVal.html') {
  const context = await session.browser.createBrowserContext();
  await context.overridePermissions(new URL(session.url).origin,
                                    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const page = await context.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(session.url + path);
  await page.waitForFunction(() => document.querySelector('.forms-form:not([hidden]) input') !== null &&
                                   document.activeElement?.tagName === 'INPUT');
  page.on('close', () => context.close().catch(() => {}));
  return page;
}
