// serve.mjs FOLDER [PORT]: serves a static folder on 127.0.0.1 (any free
// port by default, else the environment's PORT) and prints its address.
// It answers as a well-set server would: compressed (brotli or gzip, as the
// browser accepts) where compressing helps, with an ETag and the file's
// time, and `Cache-Control: no-cache`, so that the browser keeps a file but
// asks again whether it changed (a 304 when it did not): a new build always
// shows. A file asked for with the build's version (RefVal.js?v=...) never
// changes under that address and is kept for good (`immutable`). Also a
// module: serve(folder, port, {types, headers}) gives the server and its
// address, for the page tests: `types` overrides the content type by file
// name or extension, `headers` are sent with every answer (and replace
// these).
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { basename, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};
// PNG is compressed already.
const compressible = /^(text\/|application\/(wasm|manifest\+json|json)|image\/svg)/;

export function serve(folder, port = 0, { types: overrides = {}, headers = {} } = {}) {
  const root = resolve(folder);
  const compressed = new Map();  // file, time, size and coding: the bytes
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const path = decodeURIComponent(url.pathname);
    // Only what lies under the folder.
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const [body, { mtime, size }] = await Promise.all([readFile(file), stat(file)]);
      const type = overrides[basename(file)] ?? overrides[extname(file)] ?? types[extname(file)] ??
                   'application/octet-stream';
      const accepted = request.headers['accept-encoding'] ?? '';
      const coding = !compressible.test(type) || body.length < 256 ? null
                   : /\bbr\b/.test(accepted) ? 'br' : /\bgzip\b/.test(accepted) ? 'gzip' : null;
      const tag = `"${createHash('sha1').update(body).digest('base64url').slice(0, 16)}${coding ? '-' + coding : ''}"`;
      const answer = {
        'Content-Type': type,
        'Cache-Control': url.searchParams.has('v') ? 'max-age=31536000, immutable' : 'no-cache',
        'ETag': tag,
        'Last-Modified': mtime.toUTCString(),
        'Vary': 'Accept-Encoding',
        ...headers,
      };
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, answer).end();
        return;
      }
      let sent = body;
      if (coding) {
        const key = `${file} ${mtime.getTime()} ${size} ${coding}`;
        if (!compressed.has(key)) {
          compressed.set(key, coding === 'br'
            ? brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 9 } })
            : gzipSync(body, { level: 9 }));
        }
        sent = compressed.get(key);
        answer['Content-Encoding'] = coding;
      }
      answer['Content-Length'] = sent.length;
      response.writeHead(200, answer);
      response.end(request.method === 'HEAD' ? undefined : sent);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () =>
      done({ server, url: `http://127.0.0.1:${server.address().port}/` }));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder = '.', port = process.env.PORT ?? '0'] = process.argv.slice(2);
  try {
    const { url } = await serve(folder, Number(port));
    console.log(`${url}RefVal.html`);
  } catch (error) {
    if (error.code !== 'EADDRINUSE') throw error;
    console.error(`serve.mjs: port ${port} on 127.0.0.1 is taken; give another one (PORT=8081)`);
    process.exit(1);
  }
}
