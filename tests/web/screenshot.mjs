// The picture of the page for the README: a self-extracting file made by the native tool, opened
// and tested in the page.
// usage: node screenshot.mjs --page build/web/index.html --tool build/sfxtool --out doc/web-page.png
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { findChromium, loadPuppeteer, openPage } from './browser.mjs';

const { values: args } = parseArgs({
  options: { page: { type: 'string' }, tool: { type: 'string' }, out: { type: 'string' } },
});
const work = mkdtempSync(join(tmpdir(), 'sfx-web-shot-'));
const files = {
  'README.TXT': 'Thank you for trying the demo.\r\n'.repeat(40),
  'DEMO.EXE': Buffer.alloc(20000, 0x90),
  'DATA.DAT': Array.from({ length: 2000 }, (_, i) => `${i * 31 % 97}`).join(','),
};
let time = Date.UTC(1993, 10, 5, 9, 41, 20) / 1000;
for (const [name, bytes] of Object.entries(files)) {
  writeFileSync(join(work, name), bytes);
  utimesSync(join(work, name), time, time);
  time += 3600 * 30;
}
const comment = '╔════════════════════════════╗\n║  The Demo, version 1.2     ║\n║  ░▒▓ unpack and enjoy ▓▒░  ║\n╚════════════════════════════╝';
const create = spawnSync(resolve(args.tool), ['create', '-q', '--for', 'dos', '--comment', comment,
  '--member-comment', 'README.TXT=Read me first', 'DEMO1.EXE', ...Object.keys(files)],
{ cwd: work, env: { ...process.env, TZ: 'UTC' }, encoding: 'utf8' });
if (create.status !== 0) throw new Error(create.stderr);

const session = await openPage({ puppeteer: loadPuppeteer(), chromium: findChromium(), pagePath: args.page,
  origin: 'file', tz: 'UTC' });
try {
  await session.page.setViewport({ width: 1000, height: 900 });
  await session.finish(async () => (await session.page.$('#open-file')).uploadFile(join(work, 'DEMO1.EXE')));
  await session.finish(() => session.page.click('#test-button'));
  // From the top of the page to the end of the opened file's section.
  const bottom = await session.page.$eval('main > section', (section) => section.getBoundingClientRect().bottom);
  await session.page.screenshot({ path: args.out, clip: { x: 0, y: 0, width: 1000, height: Math.ceil(bottom) + 16 } });
} finally {
  await session.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`screenshot.mjs: ${args.out}`);
