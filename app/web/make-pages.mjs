// node make-pages.mjs FOLDER SOURCE MARKUP LAYOUT_CSS FORMS_CSS: makes the
// page's files in FOLDER, where the build put RefVal.js and RefVal.wasm:
//   RefVal.html and index.html, the page, with the form already in it
//     (MARKUP and LAYOUT_CSS, from page_markup) and its styles inline;
//   RefVal.wasm.js, the WebAssembly for a page opened from the file system;
//   RefVal.sw.js, the service worker, with the build's version;
//   one-file/RefVal.html, the page alone: script and WebAssembly inside.
// SOURCE is app/web, with the page's template, stylesheet and worker.
import { createHash } from 'node:crypto';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const [folder, source, markupFile, layoutFile, formsCssFile] = process.argv.slice(2);
const read = (file) => readFile(file, 'utf8');
const withoutComments = (css) => css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\n\s*\n/g, '\n').trim();

// The error box's rules only once the program runs (it applies the whole
// of forms.css): the page needs none before.
const withoutBox = (css) => css.replace(/\.forms-box[^{}]*\{[^{}]*\}\s*/g, '');
const style = [withoutBox(await read(formsCssFile)), await read(join(source, 'page.css')), await read(layoutFile)]
  .map(withoutComments).join('\n');
const markup = (await read(markupFile)).trimEnd();
const html = (await read(join(source, 'RefVal.html')))
  .replace('@STYLE@', () => style)
  .replace('@FORM@', () => markup);
const script = await read(join(folder, 'RefVal.js'));
const wasm = await readFile(join(folder, 'RefVal.wasm'));
const carried = `refvalWasm = '${wasm.toString('base64')}';`;

await writeFile(join(folder, 'RefVal.html'), html);
await writeFile(join(folder, 'index.html'), html);
await writeFile(join(folder, 'RefVal.wasm.js'), carried + '\n');

const version = createHash('sha256').update(html).update(script).update(wasm).digest('hex').slice(0, 16);
const files = ['RefVal.html', 'index.html', 'RefVal.start.js', 'RefVal.js', 'RefVal.wasm', 'refval.svg', 'RefVal.webmanifest',
               'refval-192.png', 'refval-512.png', 'refval-maskable-512.png'];
await writeFile(join(folder, 'RefVal.sw.js'), (await read(join(source, 'RefVal.sw.js')))
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(files)));

// Alone, the page has nothing beside it: the icon goes inside, the script
// and its WebAssembly after the form, and what only a folder has goes.
const inline = (code) => `<script>\n${code.replaceAll('</script', '<\\/script')}\n</script>`;
const svg = await read(join(source, '..', 'icons', 'refval.svg'));
const alone = html
  .replace('href="refval.svg"', () => `href="data:image/svg+xml,${encodeURIComponent(svg)}"`)
  .replace(/<link rel="manifest"[^>]*>\n/, '')
  .replace(/<script id="refval-start"[^>]*><\/script>\n/, '')
  .replace('</body>', () => `${inline(carried)}\n${inline(script)}\n</body>`);
if (alone.includes('RefVal.start.js')) throw new Error('the one-file page still loads RefVal.js');
await mkdir(join(folder, 'one-file'), { recursive: true });
await writeFile(join(folder, 'one-file', 'RefVal.html'), alone);
