// Makes the page: one HTML file that works from a folder on disk (file://) as from a web server.
// Chromium refuses, under file://, to fetch a .wasm file, to load ES modules and to start a worker
// from a file, so everything is inlined: the WebAssembly and the three stubs deflated and in base64,
// the worker's code (the engine's module code, the engine and the worker glue) as a string the page
// turns into a Blob URL, and the page's own code as one classic script. The licences of the code
// the page carries are written beside it, in licenses/.
//
// usage: node build.mjs --engine DIR --stubs DIR --out DIR
//   --engine  the folder with sfx_engine.js and sfx_engine.wasm
//   --stubs   the folder with sfxstub-dos.exe, sfxstub-win64.exe and sfxstub-linux
//   --out     the folder to write index.html and licenses/ to
import { build } from 'esbuild';
import { deflateSync } from 'fflate';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const { values: args } = parseArgs({
  options: { engine: { type: 'string' }, stubs: { type: 'string' }, out: { type: 'string' } },
});
for (const name of ['engine', 'stubs', 'out']) {
  if (!args[name]) {
    console.error(`build.mjs: --${name} is missing (usage: node build.mjs --engine DIR --stubs DIR --out DIR)`);
    process.exit(2);
  }
}

const stubFiles = { dos: 'sfxstub-dos.exe', windows: 'sfxstub-win64.exe', linux: 'sfxstub-linux' };
const packed = (path) => Buffer.from(deflateSync(readFileSync(path), { level: 9 })).toString('base64');

async function bundle(entry, options = {}) {
  const result = await build({
    entryPoints: [join(here, entry)], bundle: true, write: false, format: 'iife', minify: true,
    target: 'es2020', legalComments: 'none', ...options,
  });
  return result.outputFiles[0].text;
}

// The engine's module code defines createSfxModule as a global; the worker glue, bundled behind it,
// hands that to the engine.
const workerSource = readFileSync(join(args.engine, 'sfx_engine.js'), 'utf8') + '\n' + await bundle('src/worker.js');
const embedded = {
  worker: workerSource,
  wasm: packed(join(args.engine, 'sfx_engine.wasm')),
  stubs: Object.fromEntries(Object.entries(stubFiles).map(([platform, file]) => [platform, packed(join(args.stubs, file))])),
};
// Inside a <script> element only "</script" (in any case) and "<!--" would end or change it; in a
// JSON string "<" may be written as \u003c instead.
const embeddedJs = 'var SFX_EMBEDDED=' + JSON.stringify(embedded).replace(/</g, '\\u003c') + ';\n';
const pageJs = await bundle('src/page.js');
if (/<\/script|<!--/i.test(pageJs)) {
  console.error('build.mjs: the page\'s script holds text that would end its <script> element');
  process.exit(1);
}
const css = readFileSync(join(here, 'src/style.css'), 'utf8');
const html = readFileSync(join(here, 'src/index.html'), 'utf8')
  .replace('/*STYLE*/', () => css)
  .replace('/*SCRIPT*/', () => embeddedJs + pageJs);

mkdirSync(join(args.out, 'licenses'), { recursive: true });
writeFileSync(join(args.out, 'index.html'), html);

// The licences: fflate (bundled into the worker) and Emscripten (its runtime code and the C and C++
// libraries compiled into the WebAssembly).
const licences = [
  { name: 'fflate', file: 'fflate.txt', source: join(here, 'node_modules/fflate/LICENSE') },
  { name: 'Emscripten, its runtime and system libraries', file: 'emscripten.txt',
    source: '/usr/share/doc/emscripten/copyright' },
];
for (const licence of licences) {
  if (!existsSync(licence.source)) {
    console.error(`build.mjs: ${licence.source}, the licence of ${licence.name}, is missing`);
    process.exit(1);
  }
  copyFileSync(licence.source, join(args.out, 'licenses', licence.file));
}
writeFileSync(join(args.out, 'licenses/index.html'), `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>Licences</title></head><body><h1>Licences of the code in the page</h1><ul>
${licences.map((l) => `<li><a href="${l.file}">${l.name}</a></li>`).join('\n')}
</ul><p><a href="../index.html">Back to the page</a></p></body></html>
`);
// The page is meant to be carried around and put anywhere: with its licences it stays within 1 MB.
const limit = 1000000;
const licenceBytes = readdirSync(join(args.out, 'licenses')).reduce((sum, name) => sum + statSync(join(args.out, 'licenses', name)).size, 0);
const total = Buffer.byteLength(html) + licenceBytes;
console.log(`build.mjs: ${join(args.out, 'index.html')}: ${Buffer.byteLength(html)} bytes, ${total} with its licences`);
if (total > limit) {
  console.error(`build.mjs: the page and its licences take ${total} bytes, more than ${limit}`);
  process.exit(1);
}
