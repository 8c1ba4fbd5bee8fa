// What a test file of the page in one engine starts with: the engine
// REFVAL_ENGINE names (chromium, firefox or webkit, see browser.mjs) and the
// page of the folder REFVAL_WEB_DIR, opened in it before the file's tests
// and closed after them. Such a file is run by node itself, not node --test:
// an engine that is not installed is one line and exit code 77, which CTest
// reports as skipped.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { engines } from './browser.mjs';

// { name, page }: the page once the tests run.
export function pageInEngine() {
  const folder = process.env.REFVAL_WEB_DIR;
  assert.ok(folder, 'REFVAL_WEB_DIR names the folder of the page');
  const name = process.env.REFVAL_ENGINE;
  const engine = engines[name];
  assert.ok(engine, `REFVAL_ENGINE is one of ${Object.keys(engines).join(', ')}`);
  if (!existsSync(engine.program)) {
    console.log(`SKIPPED: ${engine.program} is not installed`);
    process.exit(77);
  }
  const opened = { name, page: null };
  let session;
  before(async () => {
    session = await engine.start(folder);
    opened.page = await session.open();
  });
  after(async () => {
    await opened.page?.close();
    await session?.close();
  });
  return opened;
}
