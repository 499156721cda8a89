// The page: it hands every command to the worker that runs the engine and shows what comes back.
// The build puts the worker's code, the compressed WebAssembly and the stubs in front of this script
// as SFX_EMBEDDED, so that the page is one file that works from a folder on disk.

const $ = (selector) => document.querySelector(selector);

function bytesOfBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// One worker for the page's life; each request has an id, and its answer (and progress) carry it.
const worker = new Worker(URL.createObjectURL(new Blob([SFX_EMBEDDED.worker], { type: 'text/javascript' })));
const pending = new Map();
let nextId = 1;
worker.onmessage = ({ data }) => {
  const request = pending.get(data.id);
  if (!request) return;
  if (data.progress) {
    request.onProgress?.(data.progress);
    return;
  }
  pending.delete(data.id);
  if ('error' in data) request.reject(new Error(data.error));
  else request.resolve(data.result);
};
function ask(operation, args, onProgress, transfer = []) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject, onProgress });
    worker.postMessage({ id, operation, args }, transfer);
  });
}

const wasm = bytesOfBase64(SFX_EMBEDDED.wasm);
const stubs = Object.fromEntries(Object.entries(SFX_EMBEDDED.stubs).map(([name, text]) => [name, bytesOfBase64(text)]));
const started = ask('start', { wasm, stubs }, null, [wasm.buffer, ...Object.values(stubs).map((b) => b.buffer)]);

// Work is done one request at a time, and the buttons say so while it runs. The count of finished
// requests on <body> lets a test from outside wait for the one it started, and the milliseconds the
// last one took, from the click to its result shown, let a benchmark time the page alone.
let busy = false;
let finished = 0;
async function run(work) {
  if (busy) return;
  busy = true;
  const start = performance.now();
  const buttons = document.querySelectorAll('button');
  buttons.forEach((b) => { b.dataset.wasDisabled = b.disabled; b.disabled = true; });
  try {
    await started;
    await work();
  } catch (error) {
    $('#engine-state').textContent = `Something went wrong: ${error.message}`;
  } finally {
    buttons.forEach((b) => { b.disabled = b.dataset.wasDisabled === 'true'; });
    busy = false;
    refreshMakeButton();
    document.body.dataset.lastRequestMs = (performance.now() - start).toFixed(1);
    document.body.dataset.finished = ++finished;
  }
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}

function offsetText(offset) {
  return `${offset} (0x${offset.toString(16).toUpperCase()})`;
}

function kindText(listing) {
  const at = offsetText(listing.archiveOffset);
  switch (listing.kind) {
    case 'self-extracting':
      return `Found as one of ours: a self-extracting file whose archive starts at offset ${at}` +
        (listing.selfName ? `, shipped as ${listing.selfName}.` : '.');
    case 'dos-executable':
      return `Found as a DOS program with an archive appended at offset ${at}.`;
    case 'archive':
      return 'Found as a plain archive, without a program in front.';
    case 'found-by-header':
      return `Found by scanning the file for a member header: the archive starts at offset ${at}.`;
    default:
      return `Found as ${listing.kind}, the archive at offset ${at}.`;
  }
}

// --- Open -------------------------------------------------------------------------------------

let opened = null;

// A cell of the members table; it carries its column's heading for the narrow layout, where each
// member is a block of labelled lines.
function cell(column, text, className) {
  const node = element('td', text, className);
  node.dataset.label = document.querySelectorAll('#members thead th')[column].textContent;
  return node;
}

function showListing(file, listing) {
  $('#archive-name').textContent = file.name;
  $('#archive-kind').textContent = kindText(listing);
  $('#archive-comment').textContent = listing.comment ?? '(none)';
  const body = $('#members tbody');
  body.replaceChildren();
  listing.members.forEach((member, index) => {
    const row = element('tr');
    row.dataset.index = index;
    const cells = [[member.name], [`${member.method} ${member.methodName}`], [String(member.packedSize), 'number'],
      [String(member.expandedSize), 'number'], [member.date], [member.time], [member.crc], ['', 'check']];
    cells.forEach(([text, className], column) => row.append(cell(column, text, className)));
    const unpack = cell(8);
    const button = element('button', 'Download', 'small');
    button.type = 'button';
    button.setAttribute('aria-label', `Download ${member.name}`);
    button.addEventListener('click', () => unpackOne(index));
    unpack.append(button);
    row.append(unpack);
    body.append(row);
    if (member.comment !== null) {
      const commentRow = element('tr', undefined, 'member-comment');
      const commentCell = element('td');
      commentCell.colSpan = 9;
      commentCell.append(element('pre', member.comment, 'cp437'));
      commentRow.append(commentCell);
      body.append(commentRow);
    }
  });
}

function openFile(file) {
  run(async () => {
    $('#engine-state').textContent = `Reading ${file.name}…`;
    const result = await ask('list', { file });
    $('#listing-json').textContent = result.stdout;
    $('#test-result').replaceChildren();
    $('#test-result').removeAttribute('data-status');
    $('#damage').replaceChildren();
    $('#unpack-state').textContent = '';
    $('#test-progress').hidden = true;
    if (result.status !== 0 && !result.stdout) {
      opened = null;
      $('#archive').hidden = true;
      $('#refusal').textContent = result.stderr.trim();
      $('#refusal').hidden = false;
      $('#engine-state').textContent = '';
      return;
    }
    opened = file;
    $('#refusal').hidden = true;
    showListing(file, JSON.parse(result.stdout));
    $('#archive').hidden = false;
    $('#engine-state').textContent = result.stderr.trim();
  });
}

// --- Test -------------------------------------------------------------------------------------

function showTest(result) {
  const box = $('#test-result');
  box.replaceChildren(element('p', result.status === 0 ? 'Every member is intact.' : 'The archive is damaged.'),
    element('pre', result.stdout + result.stderr));
  box.dataset.status = result.status;
  for (const member of result.members) {
    const row = document.querySelector(`#members tr[data-index="${member.index}"]`);
    if (!row) continue;
    row.classList.toggle('damaged', !member.ok);
    const check = row.querySelector('.check');
    check.textContent = member.ok ? 'ok' : `failed: ${member.message}`;
    check.classList.toggle('ok', member.ok);
  }
  const damage = $('#damage');
  // The tool's own words for each event, which name its offset and the bytes skipped.
  damage.replaceChildren(...result.damage.map((event) => element('li',
    event.text.includes(String(event.offset)) ? event.text : `at offset ${event.offset}: ${event.text}`)));
}

$('#test-button').addEventListener('click', () => run(async () => {
  const progress = $('#test-progress');
  progress.value = 0;
  progress.hidden = false;
  const result = await ask('test', { file: opened }, ({ bytesRead, totalBytes }) => {
    progress.max = totalBytes || 1;
    progress.value = bytesRead;
  });
  progress.value = progress.max;
  showTest(result);
}));

// --- Unpack -----------------------------------------------------------------------------------

function unpackOne(index) {
  run(async () => {
    const result = await ask('extractMember', { file: opened, index });
    if (!result.ok) {
      $('#unpack-state').textContent = `${result.name}: ${result.message}`;
      return;
    }
    $('#unpack-state').textContent = `${result.name} unpacked.`;
    download(result.blob, result.name);
  });
}

$('#unpack-all').addEventListener('click', () => run(async () => {
  $('#unpack-state').textContent = 'Unpacking…';
  const result = await ask('extractAll', { file: opened });
  const failed = result.members.filter((member) => !member.ok);
  $('#unpack-state').textContent = failed.length === 0 ? 'Every member unpacked into the ZIP file.'
    : `Left out of the ZIP file: ${failed.map((member) => `${member.name} (${member.message})`).join(', ')}.`;
  download(result.blob, opened.name.replace(/\.[^.]*$/, '') + '.zip');
}));

// --- Make -------------------------------------------------------------------------------------

let makeFiles = [];

function refreshMakeButton() {
  $('#make-button').disabled = busy || makeFiles.length === 0;
}

function chooseMakeFiles(files) {
  makeFiles = [...files];
  $('#make-list').replaceChildren(...makeFiles.map((file) => element('li', `${file.name} (${file.size} bytes)`)));
  $('#make-download').hidden = true;
  refreshMakeButton();
}

$('#make-button').addEventListener('click', () => run(async () => {
  const comment = $('#make-comment').value;
  const result = await ask('create', {
    files: makeFiles.map((file) => ({ name: file.name, data: file, lastModified: file.lastModified })),
    options: { platform: $('#make-platform').value, comment: comment === '' ? null : comment,
      level: $('#make-level').value, outputName: 'SETUP.EXE' },
  });
  $('#make-result').textContent = (result.stdout + result.stderr).trim();
  $('#make-result').dataset.status = result.status;
  const link = $('#make-download');
  if (link.href) URL.revokeObjectURL(link.href);
  if (result.status !== 0) {
    link.hidden = true;
    return;
  }
  link.href = URL.createObjectURL(new Blob([result.bytes], { type: 'application/octet-stream' }));
  link.download = result.outputName;
  link.textContent = `Download ${result.outputName} (${result.bytes.length} bytes)`;
  link.hidden = false;
}));

// --- Files from the pickers and from drops ----------------------------------------------------

$('#open-file').addEventListener('change', (event) => {
  if (event.target.files.length) openFile(event.target.files[0]);
});
$('#make-files').addEventListener('change', (event) => chooseMakeFiles(event.target.files));

function acceptDrops(zone, onFiles) {
  zone.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    if (event.dataTransfer.files.length) onFiles(event.dataTransfer.files);
  });
}
acceptDrops($('#open-drop'), (files) => openFile(files[0]));
acceptDrops($('#make-drop'), chooseMakeFiles);
// A file dropped beside a zone would make the browser leave the page for it.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());

started.then(({ version }) => {
  $('#version').textContent = version;
  $('#engine-state').textContent = 'Ready.';
  document.body.dataset.ready = 'true';
}, (error) => {
  $('#engine-state').textContent = `The engine did not start: ${error.message}`;
});
