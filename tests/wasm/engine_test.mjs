// The engine's API under Node against the native sfxtool on the same files: list's text, test's
// status and findings, the expanded bytes, and create's bytes.
// usage: node engine_test.mjs ENGINE_JS SFX_ENGINE_NODE_JS SFXTOOL STUB_DIR WORK_DIR
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const [enginePath, modulePath, sfxtool, stubDir, work] = process.argv.slice(2);
const { loadEngine } = await import(pathToFileURL(enginePath));
const createSfxModule = createRequire(import.meta.url)(modulePath);
const wasmBinary = fs.readFileSync(modulePath.replace(/\.js$/, '.wasm'));

// The module runs here as in a worker, its files Files as the worker sees them.
globalThis.importScripts = () => {};
// Every instance adds its own handlers to the process.
process.setMaxListeners(0);
class MemoryFile {
  constructor(name, bytes, lastModified = 0) {
    this.name = name;
    this.bytes = bytes;
    this.size = bytes.length;
    this.lastModified = lastModified;
    this.lastModifiedDate = new Date(lastModified);
  }
  async arrayBuffer() {
    return new Uint8Array(this.bytes).buffer;
  }
}

const engine = await loadEngine({ createSfxModule, wasmBinary });
const stubs = {
  dos: fs.readFileSync(path.join(stubDir, 'sfxstub-dos.exe')),
  windows: fs.readFileSync(path.join(stubDir, 'sfxstub-win64.exe')),
  linux: fs.readFileSync(path.join(stubDir, 'sfxstub-linux')),
};

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });

function native(args) {
  const run = spawnSync(sfxtool, args, { cwd: work, encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

// Inputs every method packs: text that repeats, runs of one byte, and bytes with little pattern.
function inputs() {
  let seed = 12345;
  const noise = Buffer.alloc(20000, 0).map(() => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24);
  const text = Buffer.from('The quick brown fox jumps over the lazy dog. '.repeat(400));
  const runs = Buffer.concat([Buffer.alloc(3000, 0x41), Buffer.alloc(5000, 0), Buffer.from('end')]);
  return [['TEXT.TXT', text], ['RUNS.BIN', runs], ['NOISE.DAT', noise], ['EMPTY.TXT', Buffer.alloc(0)]];
}

const files = inputs();
const stamp = new Date(2001, 5, 7, 8, 9, 10).getTime();
for (const [name, bytes] of files) {
  fs.writeFileSync(path.join(work, name), bytes);
  fs.utimesSync(path.join(work, name), stamp / 1000, stamp / 1000);
}
const names = files.map(([name]) => name);
const fileOf = (name) => new MemoryFile(name, fs.readFileSync(path.join(work, name)));

// Every method on every platform, each archive read by the engine as sfxtool reads it.
for (const platform of ['dos', 'windows', 'linux']) {
  for (const method of ['2', '3', '8', '9', '10', '11', 'best']) {
    const name = `${platform}-${method}.exe`;
    execFileSync(sfxtool, ['create', '-q', '--for', platform, '-m', method, '--comment', 'Ünïcode comment', name, ...names],
                 { cwd: work });
    const file = fileOf(name);
    assert.deepEqual(await engine.list(file), native(['list', '--json', name]), `list ${name}`);
    const tested = await engine.test(file);
    const nativeTest = native(['test', name]);
    assert.deepEqual({ status: tested.status, stdout: tested.stdout, stderr: tested.stderr }, nativeTest, `test ${name}`);
    assert.deepEqual(tested.members.map((member) => [member.name, member.ok]), names.map((n) => [n, true]));
    assert.deepEqual(tested.damage, []);
    const expanded = [];
    const all = await engine.extractAll(file, {
      onMember: (info) => expanded.push({ name: info.name, chunks: [] }),
      onChunk: (chunk) => expanded.at(-1).chunks.push(Buffer.from(chunk)),
    });
    assert.equal(all.status, 0);
    assert.deepEqual(expanded.map((member) => [member.name, Buffer.concat(member.chunks)]), files, `extract ${name}`);
  }
}

// One member expanded on its own, with its stored date and time.
{
  const chunks = [];
  const result = await engine.extractMember(fileOf('dos-best.exe'), 2, (chunk) => chunks.push(Buffer.from(chunk)));
  const listed = JSON.parse(native(['list', '--json', 'dos-best.exe']).stdout).members[2];
  assert.equal(result.ok, true);
  assert.equal(result.name, 'NOISE.DAT');
  assert.deepEqual(Buffer.concat(chunks), files[2][1]);
  const day = `${1980 + (result.dosDate >> 9)}-${String((result.dosDate >> 5) & 15).padStart(2, '0')}-${String(result.dosDate & 31).padStart(2, '0')}`;
  assert.equal(day, listed.date);
}

// Damage: a member's packed data changed, and a header's bytes made nonsense.
{
  const good = fs.readFileSync(path.join(work, 'dos-11.exe'));
  const listing = JSON.parse(native(['list', '--json', 'dos-11.exe']).stdout);
  const text = listing.members[0];
  const dataChanged = Buffer.from(good);
  // Within TEXT.TXT's packed data, which follow its name in its header.
  const nameAt = good.indexOf(text.name, listing.archiveOffset);
  dataChanged[nameAt + 32 + (text.packedSize >> 1)] ^= 0xff;
  fs.writeFileSync(path.join(work, 'data.exe'), dataChanged);
  const tested = await engine.test(fileOf('data.exe'));
  const nativeTest = native(['test', 'data.exe']);
  assert.equal(nativeTest.status, 1);
  assert.deepEqual({ status: tested.status, stdout: tested.stdout, stderr: tested.stderr }, nativeTest);
  assert.equal(tested.members[0].name, text.name);
  assert.equal(tested.members[0].ok, false);
  assert.notEqual(tested.members[0].message, '');

  const headerChanged = Buffer.from(good);
  // The second member's header loses its marker byte: the walk passes over it to the next one.
  headerChanged[good.indexOf('RUNS.BIN', listing.archiveOffset) - 2] = 0;
  fs.writeFileSync(path.join(work, 'header.exe'), headerChanged);
  const damaged = await engine.test(fileOf('header.exe'));
  const nativeDamaged = native(['test', 'header.exe']);
  assert.deepEqual({ status: damaged.status, stdout: damaged.stdout, stderr: damaged.stderr }, nativeDamaged);
  assert.ok(damaged.damage.length > 0, 'a damaged header is reported');
  for (const event of damaged.damage) {
    assert.ok(event.offset >= listing.archiveOffset && event.offset < good.length, `offset ${event.offset}`);
    assert.ok(nativeDamaged.stdout.includes(event.text) || nativeDamaged.stderr.includes(event.text), event.text);
  }
}

// A file that is no archive: the tool's refusal, in its words and with its status.
{
  fs.writeFileSync(path.join(work, 'plain.txt'), 'nothing packed here\n');
  const listed = await engine.list(fileOf('plain.txt'));
  assert.deepEqual(listed, native(['list', '--json', 'plain.txt']));
  assert.equal(listed.status, 2);
  const result = await engine.extractMember(fileOf('plain.txt'), 0, () => {});
  assert.equal(result.ok, false);
}

// create: the bytes, notices and status of the native create with the same files, dates and options.
for (const [platform, comment, level] of [['dos', 'A comment\nover two lines', '9'], ['windows', null, '1'],
                                          ['linux', 'Grüße', null]]) {
  const given = [...files, ['A Long Name.text', Buffer.from('long name\n')], ['con', Buffer.from('device\n')]];
  for (const [name, bytes] of given) {
    fs.writeFileSync(path.join(work, name), bytes);
    fs.utimesSync(path.join(work, name), stamp / 1000, stamp / 1000);
  }
  const args = ['create', '--for', platform, ...(comment === null ? [] : ['--comment', comment]),
                ...(level === null ? [] : [`-${level}`]), 'SETUP.EXE', ...given.map(([name]) => name)];
  fs.rmSync(path.join(work, 'SETUP.EXE'), { force: true });
  const nativeRun = native(args);
  assert.equal(nativeRun.status, 0, nativeRun.stderr);
  const made = await engine.create(
    given.map(([name, bytes], index) => ({ name, data: index % 2 ? new MemoryFile(name, bytes) : bytes, lastModified: stamp })),
    { platform, comment, level, stubs });
  assert.deepEqual({ status: made.status, stdout: made.stdout, stderr: made.stderr }, nativeRun, `create ${platform}`);
  assert.ok(Buffer.from(made.bytes).equals(fs.readFileSync(path.join(work, 'SETUP.EXE'))), `create ${platform} bytes`);
  assert.equal(made.outputName, 'SETUP.EXE');
}

// create's refusal comes back as the tool gives it.
{
  const made = await engine.create([{ name: 'x.txt', data: Buffer.from('x'), lastModified: stamp }],
                                   { platform: 'dos', level: '12', stubs });
  const nativeRun = native(['create', '--for', 'dos', '-12', 'SETUP.EXE', 'TEXT.TXT']);
  assert.equal(made.status, nativeRun.status);
  assert.equal(made.stderr, nativeRun.stderr);
  assert.equal(made.bytes.length, 0);
}

assert.match(engine.version, /^\d+\.\d+\.\d+$/);
console.log('engine: every case passed');
