// Method-11 expansion in the page against the native sfxtool test on the same file, and the page's
// size on disk and gzip'ed. A benchmark, not a test: it prints the numbers.
// usage: node page_bench.mjs --page build/web/index.html --tool build/sfxtool [--input FILE]
//                            [--megabytes N] [--runs N]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';
import { findChromium, loadPuppeteer, openPage } from '../../tests/web/browser.mjs';

const { values: args } = parseArgs({
  options: { page: { type: 'string' }, tool: { type: 'string' }, input: { type: 'string' }, megabytes: { type: 'string', default: '28' },
    runs: { type: 'string', default: '5' } },
});
const runs = Number(args.runs);
const sfxtool = resolve(args.tool);
const work = mkdtempSync(join(tmpdir(), 'sfx-web-bench-'));

// The input: --input FILE (bench/make_corpora.sh's text.bin, say), or else the system's C and C++
// headers one after another in the order of their paths; either cut to the largest member.
const largestMember = 30081023;
function headers(limit) {
  const parts = [];
  let size = 0;
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      if (size >= limit) return;
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile()) {
        const bytes = readFileSync(path);
        parts.push(bytes);
        size += bytes.length;
      }
    }
  };
  walk('/usr/include');
  return Buffer.concat(parts).subarray(0, limit);
}
const input = args.input ? readFileSync(args.input).subarray(0, largestMember) : headers(Number(args.megabytes) * 1e6);
writeFileSync(join(work, 'LARGE.TXT'), input);
const create = spawnSync(sfxtool, ['create', '-q', '--for', 'dos', '-m', '11', 'BENCH.EXE', 'LARGE.TXT'], { cwd: work });
if (create.status !== 0) throw new Error(String(create.stderr));
const expanded = statSync(join(work, 'LARGE.TXT')).size;

function best(times) { return Math.min(...times); }

const nativeTimes = [];
for (let i = 0; i < runs; i++) {
  const start = process.hrtime.bigint();
  const run = spawnSync(sfxtool, ['test', '-q', 'BENCH.EXE'], { cwd: work });
  nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e9);
  if (run.status !== 0) throw new Error(String(run.stdout));
}

const session = await openPage({ puppeteer: loadPuppeteer(), chromium: findChromium(), pagePath: args.page,
  origin: 'file', tz: 'UTC' });
const pageTimes = [];
const inPageTimes = [];
const unpackTimes = [];
const inPageUnpackTimes = [];
try {
  await session.finish(async () => (await session.page.$('#open-file')).uploadFile(join(work, 'BENCH.EXE')));
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    await session.finish(() => session.page.click('#test-button'));
    pageTimes.push(Number(process.hrtime.bigint() - start) / 1e9);
    inPageTimes.push(Number(await session.page.$eval('body', (body) => body.dataset.lastRequestMs)) / 1e3);
    const status = await session.page.$eval('#test-result', (node) => node.dataset.status);
    if (status !== '0') throw new Error(`the page's test failed: ${await session.text('#test-result')}`);
  }
  // The member expanded once and handed to the browser as a download.
  for (let i = 0; i < runs; i++) {
    await session.reload();
    await session.finish(async () => (await session.page.$('#open-file')).uploadFile(join(work, 'BENCH.EXE')));
    const start = process.hrtime.bigint();
    const got = await session.download(() => session.page.click('#members tr[data-index="0"] button'));
    unpackTimes.push(Number(process.hrtime.bigint() - start) / 1e9);
    inPageUnpackTimes.push(Number(await session.page.$eval('body', (body) => body.dataset.lastRequestMs)) / 1e3);
    if (got.bytes.length !== expanded) throw new Error('the page unpacked the member wrong');
  }
} finally {
  await session.close();
  rmSync(work, { recursive: true, force: true });
}

const mb = (seconds) => (expanded / seconds / 1e6).toFixed(1);
console.log(`method 11, ${expanded} bytes expanded, best of ${runs}:`);
console.log(`  native sfxtool test  ${best(nativeTimes).toFixed(3)} s  ${mb(best(nativeTimes))} MB/s`);
console.log(`  page's test          ${best(pageTimes).toFixed(3)} s  ${mb(best(pageTimes))} MB/s` +
  `  (${(best(nativeTimes) / best(pageTimes) * 100).toFixed(0)}% of native)`);
console.log(`  in the page          ${best(inPageTimes).toFixed(3)} s  ${mb(best(inPageTimes))} MB/s` +
  `  (${(best(nativeTimes) / best(inPageTimes) * 100).toFixed(0)}% of native; the page's own clock, click to result shown)`);
console.log(`  page's unpack        ${best(unpackTimes).toFixed(3)} s  ${mb(best(unpackTimes))} MB/s` +
  `  (${(best(nativeTimes) / best(unpackTimes) * 100).toFixed(0)}% of native; one member, downloaded)`);
console.log(`  unpack in the page   ${best(inPageUnpackTimes).toFixed(3)} s  ${mb(best(inPageUnpackTimes))} MB/s` +
  `  (the page's own clock, click to the download handed to the browser)`);

const pageDir = dirname(args.page);
const html = readFileSync(args.page);
const licences = readdirSync(join(pageDir, 'licenses')).map((name) => statSync(join(pageDir, 'licenses', name)).size);
console.log(`page: index.html ${html.length} bytes on disk, ${gzipSync(html, { level: 9 }).length} gzip'ed;` +
  ` licenses/ ${licences.reduce((a, b) => a + b, 0)} bytes`);
