// serve.mjs FOLDER [PORT]: serves a static folder on 127.0.0.1 (any free
// port by default, else the environment's PORT) and prints its address.
// Every answer says not to be kept, so that in development the browser (and
// the page's service worker, which asks the network first) never shows a
// stale build. Also a module: serve(folder, port, {types, headers}) gives
// the server and its address, for the page tests: `types` overrides the
// content type by file name or extension, `headers` are sent with every answer.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { basename, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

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

export function serve(folder, port = 0, { types: overrides = {}, headers = {} } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    // Only what lies under the folder.
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': overrides[basename(file)] ?? overrides[extname(file)] ?? types[extname(file)] ??
                        'application/octet-stream',
        'Cache-Control': 'no-store',
        ...headers,
      });
      response.end(body);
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
