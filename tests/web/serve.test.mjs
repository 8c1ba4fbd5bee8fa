// tools/serve.mjs answers as a well-set server would: compressed where the
// browser accepts it and it helps, a file's ETag and time, asked again
// (no-cache) unless named with the build's version, 304 for what did not
// change, nothing outside its folder. REFVAL_WEB_DIR is the page's folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { request } from 'node:http';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serve } from '../../tools/serve.mjs';

const folder = process.env.REFVAL_WEB_DIR;
assert.ok(folder, 'REFVAL_WEB_DIR names the folder of the page');

test('compression, validators and caching as a teacher\'s server is told to give them', async (t) => {
  const { server, url } = await serve(folder);
  t.after(() => new Promise((done) => server.close(done)));
  const cases = [
    // file, Accept-Encoding, coding sent, Cache-Control
    ['RefVal.html', 'gzip, deflate, br', 'br', 'no-cache'],
    ['RefVal.html', 'gzip', 'gzip', 'no-cache'],
    ['RefVal.html', '', null, 'no-cache'],
    ['RefVal.wasm?v=1', 'gzip, br', 'br', 'max-age=31536000, immutable'],
    ['RefVal.js?v=1', 'gzip', 'gzip', 'max-age=31536000, immutable'],
    ['RefVal-192.png', 'gzip, br', null, 'no-cache'],
  ];
  for (const [file, accepted, coding, caching] of cases) {
    const what = `${file} for "${accepted}"`;
    const response = await fetch(url + file, { headers: { 'Accept-Encoding': accepted }, decompress: false });
    assert.equal(response.status, 200, what);
    assert.equal(response.headers.get('content-encoding'), coding, what);
    assert.equal(response.headers.get('cache-control'), caching, what);
    assert.equal(response.headers.get('vary'), 'Accept-Encoding', what);
    assert.ok(response.headers.get('last-modified'), what);
    // node's fetch undoes the coding: the bytes are the file's.
    const bytes = Buffer.from(await response.arrayBuffer());
    assert.ok(bytes.equals(await readFile(join(folder, file.replace(/\?.*/, '')))), what);
    const again = await fetch(url + file, {
      headers: { 'Accept-Encoding': accepted, 'If-None-Match': response.headers.get('etag') },
    });
    assert.equal(again.status, 304, what);
  }
  assert.equal((await fetch(url + 'no-such-file.html')).status, 404);
  const outside = await new Promise((done, fail) => {
    const { port } = server.address();
    request({ host: '127.0.0.1', port, path: '/..%2f..%2fetc%2fpasswd' }, (response) => {
      response.resume();
      done(response.statusCode);
    }).on('error', fail).end();
  });
  assert.equal(outside, 403);
});

test('what the browser receives is smaller, and decodes to the file', async (t) => {
  const { server, url } = await serve(folder);
  t.after(() => new Promise((done) => server.close(done)));
  const raw = (file, accepted) => new Promise((done, fail) => {
    request(url + file, { headers: { 'Accept-Encoding': accepted } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done(Buffer.concat(chunks)));
    }).on('error', fail).end();
  });
  const file = await readFile(join(folder, 'RefVal.wasm'));
  const br = await raw('RefVal.wasm', 'br');
  const gzip = await raw('RefVal.wasm', 'gzip');
  assert.ok(br.length < file.length / 2 && gzip.length < file.length / 2, `${br.length}, ${gzip.length} of ${file.length}`);
  assert.ok(brotliDecompressSync(br).equals(file));
  assert.ok(gunzipSync(gzip).equals(file));
});
