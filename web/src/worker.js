// The worker that runs the engine: the page posts it a request, it answers with the result and,
// on the way, the test's progress. The engine's module code (createSfxModule) is loaded in front of
// this code in the same script, so everything runs from one Blob URL.
import { inflateSync, Zip, ZipDeflate } from 'fflate';
import { loadEngine } from '../engine/engine.js';

let engine = null;
let stubs = null;

function localDateOf(dosDate, dosTime) {
  return new Date(1980 + (dosDate >> 9), ((dosDate >> 5) & 15) - 1, dosDate & 31,
                  dosTime >> 11, (dosTime >> 5) & 63, (dosTime & 31) * 2);
}

// The member's bytes as the engine hands them over: the chunks are copied, as the engine may reuse them.
function collector() {
  const chunks = [];
  return { chunks, onChunk: (chunk) => chunks.push(chunk.slice()) };
}

async function extractMember({ file, index }) {
  const { chunks, onChunk } = collector();
  const result = await engine.extractMember(file, index, onChunk);
  return { ...result, blob: new Blob(chunks, { type: 'application/octet-stream' }) };
}

// Every member into one ZIP file, each with its stored date and time. A member is added once it is
// expanded whole, so that its date is known before its entry is written.
async function extractAll({ file }) {
  const parts = [];
  let zipError = null;
  const zip = new Zip((error, data) => {
    if (error) zipError = error;
    else parts.push(data);
  });
  let current = collector();
  const result = await engine.extractAll(file, {
    onMember: () => { current = collector(); },
    onChunk: (chunk) => current.onChunk(chunk),
    onMemberEnd: (member) => {
      if (!member.ok) return;
      const entry = new ZipDeflate(member.name, { level: 6 });
      entry.mtime = localDateOf(member.dosDate, member.dosTime);
      zip.add(entry);
      const { chunks } = current;
      if (chunks.length === 0) entry.push(new Uint8Array(0), true);
      chunks.forEach((chunk, i) => entry.push(chunk, i === chunks.length - 1));
    },
  });
  zip.end();
  if (zipError) throw zipError;
  return { ...result, blob: new Blob(parts, { type: 'application/zip' }) };
}

const operations = {
  async start({ wasm, stubs: packedStubs }) {
    engine = await loadEngine({ createSfxModule: self.createSfxModule, wasmBinary: inflateSync(wasm) });
    stubs = Object.fromEntries(Object.entries(packedStubs).map(([name, bytes]) => [name, inflateSync(bytes)]));
    return { version: engine.version };
  },
  list: ({ file }) => engine.list(file),
  test: ({ file }, id) =>
    engine.test(file, (bytesRead, totalBytes) => postMessage({ id, progress: { bytesRead, totalBytes } })),
  extractMember,
  extractAll,
  create: ({ files, options }) => engine.create(files, { ...options, stubs }),
};

self.onmessage = async ({ data: { id, operation, args } }) => {
  try {
    const result = await operations[operation](args, id);
    postMessage({ id, result });
  } catch (error) {
    postMessage({ id, error: String((error && error.message) || error) });
  }
};
