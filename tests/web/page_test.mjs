// The web page against the native sfxtool on the same files, in headless chromium, from file:// or
// from a static server. One group of cases per run:
//   Listing    every method on every platform (and a plain archive): #listing-json is list --json's
//   Unpacking  each member downloaded alone and all of them as one ZIP equal the originals, dated
//   Damage     the test's outcome is the tool's, the damaged member and the damage events are shown
//   Refusal    a file that is no archive is refused in the tool's words
//   Making     the page's SETUP.EXE is create's, byte for byte, and passes test; DOS's runs in DOSBox
//   Largest    a member of the largest size a member can have is tested and unpacked whole
// usage: node page_test.mjs --group GROUP --origin file|http --page INDEX.HTML --tool SFXTOOL
//                           --dosbox-conf CONF
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { findChromium, loadPuppeteer, openPage, skip } from './browser.mjs';

const { values: args } = parseArgs({
  options: { group: { type: 'string' }, origin: { type: 'string' }, page: { type: 'string' },
    tool: { type: 'string' }, 'dosbox-conf': { type: 'string' } },
});
const TZ = 'Europe/Berlin';
const sfxtool = resolve(args.tool);

const chromium = findChromium();
if (!chromium) skip('chromium is not installed (or set SFX_CHROMIUM)');
const puppeteer = loadPuppeteer();
if (!puppeteer) skip('puppeteer-core is not installed (run npm ci in web/)');
if (!existsSync(args.page)) skip(`${args.page} is not made`);

const work = mkdtempSync(join(tmpdir(), 'sfx-web-test-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));

// The native tool in dir, in the page's time zone.
function tool(dir, ...toolArgs) {
  const run = spawnSync(sfxtool, toolArgs, { cwd: dir, env: { ...process.env, TZ }, encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}
function toolOk(dir, ...toolArgs) {
  const run = tool(dir, ...toolArgs);
  assert.equal(run.status, 0, `sfxtool ${toolArgs.join(' ')}: ${run.stderr}`);
  return run;
}

// Members that each method packs, on the edges that matter: runs, repeats, incompressible bytes,
// the empty file. Their times are on even seconds, as DOS stores them.
function writeInputs(dir) {
  mkdirSync(dir, { recursive: true });
  const lines = Array.from({ length: 3000 }, (_, i) => `line ${i}: the quick brown fox ${(i * 7919) % 1000}\r\n`).join('');
  let seed = 12345;
  const noise = Uint8Array.from({ length: 9000 }, () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24);
  const inputs = {
    'TEXT.TXT': Buffer.from(lines),
    'RUNS.DAT': Buffer.concat([Buffer.alloc(5000, 0x90), Buffer.alloc(3000, 0x41), Buffer.from([0x90, 0, 0x90, 1])]),
    'NOISE.BIN': Buffer.from(noise),
    'EMPTY.TXT': Buffer.alloc(0),
  };
  let time = Date.UTC(1994, 5, 17, 10, 30, 12) / 1000;
  for (const [name, bytes] of Object.entries(inputs)) {
    writeFileSync(join(dir, name), bytes);
    utimesSync(join(dir, name), time, time);
    time += 86400 + 3602;
  }
  return inputs;
}

async function openInPage(session, path) {
  const input = await session.page.$('#open-file');
  await session.finish(() => input.uploadFile(path));
}

const groups = {
  async Listing(session) {
    const inputs = writeInputs(join(work, 'in'));
    const names = Object.keys(inputs).map((name) => join(work, 'in', name));
    const cases = [];
    for (const platform of ['dos', 'windows', 'linux']) {
      for (const method of ['2', '3', '8', '9', '10', '11']) {
        cases.push({ file: `M${method}${platform.toUpperCase().slice(0, 3)}.EXE`,
          options: ['--for', platform, '-m', method] });
      }
    }
    cases.push({ file: 'PLAIN.ARC', options: ['--archive-only'] });
    for (const { file, options } of cases) {
      toolOk(work, 'create', '-q', ...options, '--comment', '╔══╗ Grüße ░▒▓ ½ ß\n║ok║',
        '--member-comment', 'TEXT.TXT=Zeile é eins Σ ¥', file, ...names);
    }
    // The plain archive behind a DOS program that is not ours (a bare 512-byte MZ image) and behind
    // bytes that are no program, where only a scan finds it.
    const plain = readFileSync(join(work, 'PLAIN.ARC'));
    const dosProgram = Buffer.alloc(512);
    dosProgram.write('MZ');
    dosProgram.writeUInt16LE(1, 4);
    dosProgram.writeUInt16LE(32, 8);
    writeFileSync(join(work, 'DOSPROG.EXE'), Buffer.concat([dosProgram, plain]));
    writeFileSync(join(work, 'LEADING.BIN'), Buffer.concat([Buffer.from('no program here\r\n'.repeat(20)), plain]));
    cases.push({ file: 'DOSPROG.EXE' }, { file: 'LEADING.BIN' });
    const kindWords = { 'self-extracting': /one of ours/, 'dos-executable': /DOS program/, archive: /plain archive/,
      'found-by-header': /scanning/ };
    const kindsSeen = new Set();
    for (const { file } of cases) {
      await openInPage(session, join(work, file));
      const listing = tool(work, 'list', '--json', file);
      assert.equal(await session.text('#listing-json'), listing.stdout, file);
      const json = JSON.parse(listing.stdout);
      assert.equal(await session.page.$$eval('#members tbody tr[data-index]', (rows) => rows.length), json.members.length);
      assert.equal(await session.text('#archive-comment'), json.comment, `${file}: the comment`);
      const kind = await session.text('#archive-kind');
      assert.match(kind, kindWords[json.kind], file);
      if (json.kind !== 'archive') assert.ok(kind.includes(`offset ${json.archiveOffset} `), `${file}: ${kind}`);
      kindsSeen.add(json.kind);
    }
    assert.deepEqual([...kindsSeen].sort(), Object.keys(kindWords).sort());
  },

  async Unpacking(session) {
    const inputs = writeInputs(join(work, 'in'));
    const names = Object.keys(inputs).map((name) => join(work, 'in', name));
    for (const method of ['best', '8', '11']) {
      const file = `U${method}.EXE`;
      toolOk(work, 'create', '-q', '--for', 'linux', '-m', method, file, ...names);
      // Chromium holds back a tab's downloads after ten: each archive has a fresh page.
      await session.reload();
      await openInPage(session, join(work, file));
      const listing = JSON.parse(await session.text('#listing-json'));
      for (const [index, member] of listing.members.entries()) {
        const got = await session.download(() => session.page.click(`#members tr[data-index="${index}"] button`));
        assert.equal(got.name, member.name);
        assert.ok(got.bytes.equals(inputs[member.name]), `${file}: ${member.name} as downloaded`);
      }
      const zip = await session.download(() => session.page.click('#unpack-all'));
      writeFileSync(join(work, 'all.zip'), zip.bytes);
      const entries = unzip(join(work, 'all.zip'));
      assert.deepEqual(entries.map((e) => e.name).sort(), Object.keys(inputs).sort());
      for (const entry of entries) {
        assert.ok(entry.bytes.equals(inputs[entry.name]), `${file}: ${entry.name} in the ZIP`);
        const member = listing.members.find((m) => m.name === entry.name);
        assert.equal(entry.date, `${member.date} ${member.time}`, `${file}: ${entry.name}'s date in the ZIP`);
      }
    }
  },

  async Largest(session) {
    // Text that repeats with a changing counter: it packs, and a misplaced block shows.
    const largest = 30081023;
    const bytes = Buffer.alloc(largest);
    let filled = 0;
    for (let line = 0; filled < largest; ++line) filled += bytes.write(`line ${line} of the largest member\n`, filled);
    mkdirSync(join(work, 'big'));
    writeFileSync(join(work, 'big', 'LARGEST.TXT'), bytes);
    toolOk(work, 'create', '-q', '--for', 'dos', '-m', '11', 'LARGEST.EXE', join(work, 'big', 'LARGEST.TXT'));
    await openInPage(session, join(work, 'LARGEST.EXE'));
    assert.equal(await session.text('#listing-json'), tool(work, 'list', '--json', 'LARGEST.EXE').stdout);
    await session.finish(() => session.page.click('#test-button'));
    assert.equal(await session.page.$eval('#test-result', (node) => node.dataset.status), '0');
    const got = await session.download(() => session.page.click('#members tr[data-index="0"] button'));
    assert.equal(got.bytes.length, largest);
    assert.ok(got.bytes.equals(bytes), 'the largest member as downloaded');
  },

  async Damage(session) {
    const inputs = writeInputs(join(work, 'in'));
    toolOk(work, 'create', '-q', '--for', 'dos', '-m', 'stored', 'GOOD.EXE', ...['TEXT.TXT', 'NOISE.BIN', 'RUNS.DAT'].map((n) => join(work, 'in', n)));
    // The first member's data spoilt (its CRC fails), the second member's header marker gone (the
    // walk skips to the third).
    const bytes = readFileSync(join(work, 'GOOD.EXE'));
    const archiveOffset = JSON.parse(tool(work, 'list', '--json', 'GOOD.EXE').stdout).archiveOffset;
    bytes[archiveOffset + 29 + 100] ^= 0xff;
    bytes[archiveOffset + 29 + inputs['TEXT.TXT'].length] = 0;
    writeFileSync(join(work, 'BAD.EXE'), bytes);
    const cases = [
      { file: 'GOOD.EXE', status: 0, damaged: [], events: 0 },
      { file: 'BAD.EXE', status: 1, damaged: ['TEXT.TXT'], events: 1 },
    ];
    for (const { file, status, damaged, events } of cases) {
      await openInPage(session, join(work, file));
      await session.finish(() => session.page.click('#test-button'));
      const native = tool(work, 'test', file);
      assert.equal(native.status, status);
      const result = await session.page.$eval('#test-result', (node) => ({
        status: node.dataset.status, text: node.querySelector('pre').textContent }));
      assert.deepEqual(result, { status: String(status), text: native.stdout + native.stderr }, file);
      const marked = await session.page.$$eval('#members tr.damaged', (rows) => rows.map((row) => row.cells[0].textContent));
      assert.deepEqual(marked, damaged, `${file}: the members marked damaged`);
      const progress = await session.page.$eval('#test-progress', (bar) => ({ hidden: bar.hidden, full: bar.value === bar.max }));
      assert.deepEqual(progress, { hidden: false, full: true });
      // Each event in the tool's words, which name its offset.
      const reports = JSON.parse(tool(work, 'list', '--json', file).stdout).damage;
      const shown = await session.page.$$eval('#damage li', (items) => items.map((item) => item.textContent));
      assert.equal(reports.length, events);
      assert.deepEqual(shown, reports, `${file}: the damage events`);
    }
  },

  async Refusal(session) {
    writeFileSync(join(work, 'NOTES.TXT'), 'just some text, no archive here\n');
    writeFileSync(join(work, 'EMPTY.DAT'), '');
    for (const file of ['NOTES.TXT', 'EMPTY.DAT']) {
      const native = tool(work, 'list', '--json', file);
      assert.equal(native.status, 2);
      await openInPage(session, join(work, file));
      assert.equal(await session.text('#refusal'), native.stderr.trim(), file);
      assert.equal(await session.page.$eval('#archive', (node) => node.hidden), true);
      assert.equal(await session.text('#listing-json'), native.stdout);
    }
  },

  async Making(session) {
    const inputs = writeInputs(join(work, 'in'));
    // A name that is no 8.3 name: renamed, with the tool's notice.
    writeFileSync(join(work, 'in', 'Long File Name.text'), 'a long name\r\n');
    utimesSync(join(work, 'in', 'Long File Name.text'), 800000000, 800000000);
    const names = [...Object.keys(inputs), 'Long File Name.text'].map((name) => join(work, 'in', name));
    const cases = [
      { platform: 'dos', level: '9', comment: 'Made in the page ░▒▓ é' },
      { platform: 'windows', level: '1', comment: null },
      { platform: 'linux', level: '6', comment: 'two\nlines' },
    ];
    await (await session.page.$('#make-files')).uploadFile(...names);
    for (const { platform, level, comment } of cases) {
      await session.page.select('#make-platform', platform);
      await session.page.select('#make-level', level);
      await session.page.$eval('#make-comment', (box, text) => { box.value = text; }, comment ?? '');
      await session.finish(() => session.page.click('#make-button'));
      const made = await session.download(() => session.page.click('#make-download'), { request: false });
      assert.equal(made.name, 'SETUP.EXE');
      // The tool given the files by their names, as the page is.
      const dir = join(work, platform);
      cpSync(join(work, 'in'), dir, { recursive: true, preserveTimestamps: true });
      const native = toolOk(dir, 'create', '--for', platform, `-${level}`,
        ...(comment === null ? [] : ['--comment', comment]), 'SETUP.EXE', ...names.map((name) => basename(name)));
      assert.equal(await session.text('#make-result'), (native.stdout + native.stderr).trim(), `${platform}: the notices`);
      assert.ok(made.bytes.equals(readFileSync(join(dir, 'SETUP.EXE'))), `${platform}: SETUP.EXE is not create's`);
      writeFileSync(join(dir, 'PAGE.EXE'), made.bytes);
      toolOk(dir, 'test', 'PAGE.EXE');
      if (platform === 'dos') runUnderDosbox(made.bytes, inputs);
    }
    // What the tool refuses, the page refuses in its words, and offers nothing to download.
    await session.page.$eval('#make-comment', (box) => { box.value = 'no ☺ in code page 437'; });
    await session.finish(() => session.page.click('#make-button'));
    const refused = tool(join(work, 'linux'), 'create', '--for', 'linux', '--comment', 'no ☺ in code page 437', 'NO.EXE',
      ...names.map((name) => basename(name)));
    assert.equal(refused.status, 2);
    assert.equal(await session.text('#make-result'), (refused.stdout + refused.stderr).trim());
    assert.equal(await session.page.$eval('#make-download', (link) => link.hidden), true);
  },
};

// The entries of a ZIP file as Python's zipfile reads them: name, bytes, local date and time.
function unzip(path) {
  const script = `import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps([{"name": i.filename, "hex": z.read(i).hex(),
  "date": "%04d-%02d-%02d %02d:%02d:%02d" % i.date_time} for i in z.infolist()]))`;
  const run = spawnSync('python3', ['-c', script, path], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return JSON.parse(run.stdout).map((e) => ({ name: e.name, date: e.date, bytes: Buffer.from(e.hex, 'hex') }));
}

// The page's DOS file run under DOSBox, as the end-to-end runs do: it extracts the right files.
function runUnderDosbox(bytes, inputs) {
  if (spawnSync('sh', ['-c', 'command -v dosbox']).status !== 0) {
    console.log('dosbox is not installed: the DOS run is left out');
    return;
  }
  const drive = join(work, 'drive');
  mkdirSync(join(drive, 'OUT'), { recursive: true });
  writeFileSync(join(drive, 'SETUP.EXE'), bytes);
  const run = spawnSync('timeout', ['60', 'dosbox', '-conf', args['dosbox-conf'], '-c', `mount c ${drive}`, '-c', 'c:',
    '-c', 'SETUP.EXE OUT > RUN.LOG', '-c', 'exit'],
  { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore' });
  assert.equal(run.status, 0, 'DOSBox did not finish the run');
  const log = readFileSync(join(drive, 'RUN.LOG'), 'latin1');
  const out = readdirSync(join(drive, 'OUT')).sort();
  assert.deepEqual(out, [...Object.keys(inputs), 'LONG_FIL.TEX'].sort(), log);
  for (const [name, expected] of Object.entries(inputs)) {
    assert.ok(readFileSync(join(drive, 'OUT', name)).equals(expected), `DOSBox: ${name}\n${log}`);
  }
}

if (!groups[args.group]) {
  console.error(`page_test.mjs: no group ${args.group} (${Object.keys(groups).join(', ')})`);
  process.exit(2);
}
const session = await openPage({ puppeteer, chromium, pagePath: args.page, origin: args.origin, tz: TZ });
try {
  await groups[args.group](session);
  assert.deepEqual(session.strayRequests(), [], 'requests that left the page\'s origin');
  assert.deepEqual(session.errors, [], 'script errors in the page');
} finally {
  await session.close();
}
console.log(`${args.group} from ${args.origin}: passed`);
