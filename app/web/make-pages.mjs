// node make-pages.mjs FOLDER SOURCE MARKUP LAYOUT_CSS FORMS_CSS: makes the
// page's files in FOLDER, where the build put RefVal.js and RefVal.wasm:
//   RefVal.html, the page, with the form already in it (MARKUP and
//     LAYOUT_CSS, from page_markup) and its styles inline;
//   RefVal.start.js, its first script;
//   RefVal.wasm.js, the WebAssembly for a page opened from the file system
//     or held in a sandboxed frame, where the browser fetches no file;
//   RefVal.sw.js, the service worker, with the build's version and files;
//   RefVal.policy, the strict Content-Security-Policy that allows the
//     page's inline style and script by their hashes, for a teacher's
//     server;
//   RefVal-one-file/RefVal.html, the page alone: script and WebAssembly inside.
// Every file a site is given is named RefVal..., so that copied into any
// folder of a site, its root too, the page overwrites nothing of the
// site's. The page names its scripts and WebAssembly with the build's
// version (?v=...), so that no cache anywhere hands a returning visitor a
// file of another build.
// SOURCE is app/web, with the page's template, stylesheet and worker.
import { createHash } from 'node:crypto';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const [folder, source, markupFile, layoutFile, formsCssFile] = process.argv.slice(2);
const read = (file) => readFile(file, 'utf8');
const withoutComments = (css) => css.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\n\s*\n/g, '\n').trim();
const hashOf = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;

// The error box's rules only once the program runs (it applies the whole
// of forms.css): the page needs none before.
const withoutBox = (css) => css.replace(/\.forms-box[^{}]*\{[^{}]*\}\s*/g, '');
const style = [withoutBox(await read(formsCssFile)), await read(join(source, 'page.css')), await read(layoutFile)]
  .map(withoutComments).join('\n');
const markup = (await read(markupFile)).trimEnd();
// What only its developers read stays out of what every visitor loads:
// the template's comment, and the scripts' comment lines.
const withoutJsComments = (code) => code.replace(/^\s*\/\/.*\n/gm, '').replace(/ {2}\/\/ [^'\n]*$/gm, '');
const template = withoutJsComments((await read(join(source, 'RefVal.html'))).replace(/<!--[\s\S]*?-->\n/g, ''));
const starter = withoutJsComments(await read(join(source, 'RefVal.start.js')));
const script = await read(join(folder, 'RefVal.js'));
const wasm = await readFile(join(folder, 'RefVal.wasm'));
const carried = `refvalWasm = '${wasm.toString('base64')}';`;

const version = createHash('sha256').update(template).update(style).update(markup).update(starter)
  .update(script).update(wasm).digest('hex').slice(0, 16);
const stopped = (sentence) => () => sentence.replace(/\s+/g, ' ').trim();
// The first script goes right after the field it focuses, as a page by
// hand would have it: run while the rest of the form is still to come, it
// has the field ready for typing sooner (measured: about 1.15 times a
// static page's time after the form, 1.0 right after the field). It takes
// itself out of the form once run. The page alone has no start script for
// it to put in: there it goes without the start script's name.
const first = template.match(/<script data-start[^>]*>\n[\s\S]*?<\/script>\n/)[0];
const after = (script) => markup.replace(/(<input [^>]*data-first[^>]*>\n)/, (field) => field + script);
const withFirst = after(first);
if (withFirst === markup) throw new Error('the form has no first field');
const page = template.replace(first, '');
const html = page
  .replace('@STYLE@', () => style)
  .replace('@FORM@', () => withFirst)
  .replace('@STOPPED@', stopped(`RefVal не может запуститься: скрипты страницы не выполнились. Если рядом
    со страницей нет файла RefVal.start.js, скопируйте всю папку RefVal вместе; если политика безопасности
    сайта (Content-Security-Policy) не разрешает скрипт внутри страницы, отдавайте страницу с политикой
    из файла RefVal.policy.`))
  .replaceAll('@VERSION@', version);
await writeFile(join(folder, 'RefVal.html'), html);
await writeFile(join(folder, 'RefVal.start.js'), starter);
await writeFile(join(folder, 'RefVal.wasm.js'), carried + '\n');

const files = ['RefVal.html', `RefVal.start.js?v=${version}`, `RefVal.js?v=${version}`,
               `RefVal.wasm?v=${version}`, 'RefVal.webmanifest', 'RefVal.svg', 'RefVal-192.png',
               'RefVal-512.png', 'RefVal-maskable-512.png'];
await writeFile(join(folder, 'RefVal.sw.js'), (await read(join(source, 'RefVal.sw.js')))
  .replace('@VERSION@', version).replace('@FILES@', JSON.stringify(files)));

const inlineOf = (kind, page) => [...page.matchAll(new RegExp(`<${kind}(?: [^>]*)?>([\\s\\S]*?)</${kind}>`, 'g'))]
  .map((match) => hashOf(match[1]));
await writeFile(join(folder, 'RefVal.policy'),
  `default-src 'self'; script-src 'self' 'wasm-unsafe-eval' ${inlineOf('script', html).join(' ')}; ` +
  `style-src 'self' ${inlineOf('style', html).join(' ')}\n`);

// Alone, the page has nothing beside it: the icon goes inside, the script
// and its WebAssembly after the form, and what only a folder has goes (the
// manifest, and with it installing; the worker, and with it the page
// kept for offline use where it is served).
const inline = (code) => `<script>\n${code.replaceAll('</script', '<\\/script')}\n</script>`;
const svg = await read(join(source, '..', 'icons', 'refval.svg'));
const alone = page
  .replace('@STYLE@', () => style)
  .replace('@FORM@', () => after(first.replace(/^<script [^>]*>/, '<script>')))
  .replace('@STOPPED@', stopped(`RefVal не может запуститься: политика безопасности сайта
    (Content-Security-Policy) не разрешает скрипты внутри страницы, а эта страница, RefVal одним файлом,
    вся в них. Откройте её с диска или выложите вместо неё папку RefVal.`))
  .replace('href="RefVal.svg"', () => `href="data:image/svg+xml,${encodeURIComponent(svg)}"`)
  .replace(/<link rel="manifest"[^>]*>\n/, '')
  .replace('</body>', () => `${inline(carried)}\n${inline(script)}\n</body>`);
if (/(src|href)="RefVal/.test(alone)) throw new Error('the one-file page still loads a file beside it');
await mkdir(join(folder, 'RefVal-one-file'), { recursive: true });
await writeFile(join(folder, 'RefVal-one-file', 'RefVal.html'), alone);
