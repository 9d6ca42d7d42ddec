// Writes the page to a folder: the bundled script and style sheet, the page
// with the board's sprites inside it (so that nothing is fetched but the
// engine), the engine worker, and the worker's source as a script for pages
// opened from a folder.
//
//   node build.mjs --out DIR --worker tessaline-worker.js --modules node_modules
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function option(name) {
  const at = process.argv.indexOf('--' + name);
  if (at < 0 || at + 1 >= process.argv.length) {
    console.error(`build.mjs: --${name} is missing`);
    process.exit(2);
  }
  return path.resolve(process.argv[at + 1]);
}

const out = option('out');
const worker = option('worker');
const modules = option('modules');
const require = createRequire(path.join(modules, 'index.js'));
const esbuild = require('esbuild');

fs.mkdirSync(out, { recursive: true });

await esbuild.build({
  entryPoints: [path.join(here, 'src/main.js')],
  bundle: true,
  format: 'iife',
  target: ['es2020'],
  minify: true,
  legalComments: 'eof',
  nodePaths: [modules],
  outfile: path.join(out, 'app.js'),
  logLevel: 'warning',
});
await esbuild.build({
  entryPoints: [path.join(here, 'src/style.css')],
  bundle: true,
  minify: true,
  nodePaths: [modules],
  outfile: path.join(out, 'style.css'),
  logLevel: 'warning',
});

// The board loads a sprite only when the page has no element of its id.
function spriteDiv(id, file) {
  const svg = fs
    .readFileSync(path.join(modules, 'cm-chessboard/assets', file), 'utf8')
    .replace(/<\?xml[^>]*\?>\s*/, '');
  return `<div id="${id}" aria-hidden="true" style="position:absolute;transform:scale(0)">${svg}</div>`;
}
const sprites = [
  spriteDiv('cm-chessboard-sprite', 'pieces/standard.svg'),
  spriteDiv('cm-chessboard-markers', 'extensions/markers/markers.svg'),
].join('\n');
const page = fs.readFileSync(path.join(here, 'index.html'), 'utf8');
if (!page.includes('<!-- piece and marker sprites -->')) throw new Error('index.html lost its sprite mark');
fs.writeFileSync(path.join(out, 'index.html'), page.replace('<!-- piece and marker sprites -->', sprites));

const workerSource = fs.readFileSync(worker, 'utf8');
fs.writeFileSync(path.join(out, 'tessaline-worker.js'), workerSource);
fs.writeFileSync(
  path.join(out, 'tessaline-worker-source.js'),
  '// The engine worker as text, for pages opened from a folder.\n' +
    `self.TessalineWorkerSource = ${JSON.stringify(workerSource)};\n`,
);
