// The engine a page's worker runs sfxtool's commands with: the tool's own code compiled to
// WebAssembly (sfx_engine.js, whose createSfxModule the caller hands in with the module's bytes).
// Every command runs in a fresh instance of the module, since the tool's runtime ends with its main;
// the compiled module is kept, so that an instance costs little. The file the commands work on is
// read from the browser once and kept, as the last one only: a browser reads a File at a few hundred
// MB/s, slower than the module expands it, and the page runs several commands on the same file. Each
// instance is handed those bytes as its file without a copy; the tool reads them into its memory.

const kInputFolder = '/input';
const kWorkFolder = '/work';
const kToolFolder = '/tool';
// The names sfxtool looks for beside itself (--for PLATFORM).
const kStubNames = { linux: 'sfxstub-linux', dos: 'sfxstub-dos.exe', windows: 'sfxstub-win64.exe' };

const utf8 = new TextDecoder();

export async function loadEngine({ createSfxModule, wasmBinary }) {
  const compiled = await WebAssembly.compile(wasmBinary);

  // A new instance, its standard output and error collected as bytes, and options of its own.
  async function instance(options = {}) {
    const stdout = [];
    const stderr = [];
    const module = await createSfxModule({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
        return {};
      },
      // main's end comes back to callMain as its status, in every environment.
      quit(status, toThrow) {
        throw toThrow;
      },
      stdin: () => null,
      stdout: (byte) => byte !== null && stdout.push(byte),
      stderr: (byte) => byte !== null && stderr.push(byte),
      print: () => {},
      printErr: () => {},
      ...options,
    });
    module.output = () => ({
      stdout: utf8.decode(new Uint8Array(stdout)),
      stderr: utf8.decode(new Uint8Array(stderr)),
    });
    return module;
  }

  let kept = { file: null, bytes: null };
  async function bytesOf(file) {
    if (kept.file !== file) kept = { file, bytes: new Uint8Array(await file.arrayBuffer()) };
    return kept.bytes;
  }

  async function mount(module, file) {
    const bytes = await bytesOf(file);
    const path = `${kInputFolder}/${file.name}`;
    module.FS.mkdir(kInputFolder);
    module.FS.writeFile(path, bytes, { canOwn: true });
    if (file.lastModified !== undefined) module.FS.utime(path, file.lastModified, file.lastModified);
    module.FS.chdir(kInputFolder);
  }

  // sfxtool itself on the file, run where the file lies.
  async function runTool(file, args) {
    const module = await instance();
    await mount(module, file);
    const status = module.callMain(args);
    return { status, ...module.output() };
  }

  function cString(module, text) {
    const size = module.lengthBytesUTF8(text) + 1;
    const pointer = module._malloc(size);
    module.stringToUTF8(text, pointer, size);
    return pointer;
  }

  // The library's handle on the mounted file; null, with the code and the library's words, when it
  // holds no archive or cannot be read.
  async function open(module, file) {
    await mount(module, file);
    const path = cString(module, `${kInputFolder}/${file.name}`);
    const codeCell = module._malloc(4);
    const handle = module._engine_open(path, codeCell);
    const code = module.HEAP32[codeCell >> 2];
    module._free(path);
    module._free(codeCell);
    if (code === 0) return { handle, code, message: '' };
    const message = module.UTF8ToString(handle ? module._sfx_message(handle) : module._sfx_strerror(code));
    if (handle) module._sfx_close(handle);
    return { handle: null, code, message };
  }

  function memberInfo(module, handle, index) {
    return {
      index,
      name: module.UTF8ToString(module._engine_member_name(handle, index)),
      dosDate: module._engine_member_dos_date(handle, index),
      dosTime: module._engine_member_dos_time(handle, index),
    };
  }

  function failureText(module, handle, index, code) {
    if (code === 0) return '';
    return module.UTF8ToString(module._sfx_member_message(handle, index)) ||
           module.UTF8ToString(module._sfx_message(handle));
  }

  // Expands member index of the open handle to onChunk; the view lies in the module's memory.
  function expand(holder, handle, index) {
    const { module } = holder;
    const code = module._engine_extract(handle, index);
    const { name, dosDate, dosTime } = memberInfo(module, handle, index);
    return { ok: code === 0, code, message: failureText(module, handle, index, code), name, dosDate, dosTime };
  }

  async function extractingInstance(onChunk) {
    const holder = {};
    holder.module = await instance({
      engineChunk: (pointer, size) => onChunk(holder.module.HEAPU8.subarray(pointer, pointer + size)),
    });
    return holder;
  }

  async function fileBytes(data) {
    return data instanceof Uint8Array ? data : new Uint8Array(await data.arrayBuffer());
  }

  const versionModule = await instance();
  const version = versionModule.UTF8ToString(versionModule._sfx_version());

  return {
    version,

    list(file) {
      return runTool(file, ['list', '--json', file.name]);
    },

    // The tool's own test, in one walk: its text and status, and what it found member by member.
    async test(file, onProgress) {
      const members = [];
      const damage = [];
      const told = {};
      const module = await instance({
        engineProgress: (done, total) => onProgress && onProgress(done, total),
        engineMember: (index, name, code, message) => members.push({ index, name, ok: code === 0, code, message }),
        engineDamage: (type, offset, skipped, text) => damage.push({ type, offset, skipped, text }),
        engineTestText: (stdout, stderr) => Object.assign(told, { stdout, stderr }),
      });
      await mount(module, file);
      const name = cString(module, file.name);
      const status = module._engine_test_file(name);
      module._free(name);
      if (status < 0) return { ...(await runTool(file, ['test', file.name])), members: [], damage: [] };
      return { status, stdout: told.stdout, stderr: told.stderr, members, damage };
    },

    async extractMember(file, index, onChunk) {
      const holder = await extractingInstance(onChunk);
      const { handle, code, message } = await open(holder.module, file);
      if (!handle) return { ok: false, code, message, name: '', dosDate: 0, dosTime: 0 };
      const result = expand(holder, handle, index);
      holder.module._sfx_close(handle);
      return result;
    },

    async extractAll(file, { onMember, onChunk, onMemberEnd }) {
      const holder = await extractingInstance((chunk) => onChunk && onChunk(chunk));
      const { handle } = await open(holder.module, file);
      if (!handle) return { status: 2, members: [] };
      const members = [];
      const count = holder.module._sfx_member_count(handle);
      for (let index = 0; index < count; ++index) {
        if (onMember) onMember(memberInfo(holder.module, handle, index));
        const result = expand(holder, handle, index);
        members.push(result);
        if (onMemberEnd) onMemberEnd(result);
      }
      holder.module._sfx_close(handle);
      return { status: members.every((member) => member.ok) ? 0 : 1, members };
    },

    async create(files, options = {}) {
      const platform = options.platform || 'dos';
      const outputName = options.outputName || 'SETUP.EXE';
      const contents = [];
      for (const file of files) contents.push(await fileBytes(file.data));
      const module = await instance({ toolPath: `${kToolFolder}/sfxtool` });
      const { FS } = module;
      FS.mkdir(kToolFolder);
      for (const [name, stub] of Object.entries(options.stubs || {})) {
        if (kStubNames[name] && stub) FS.writeFile(`${kToolFolder}/${kStubNames[name]}`, stub);
      }
      FS.mkdir(kWorkFolder);
      files.forEach((file, index) => {
        const path = `${kWorkFolder}/${file.name}`;
        FS.writeFile(path, contents[index], { canOwn: true });
        FS.utime(path, file.lastModified, file.lastModified);
      });
      FS.chdir(kWorkFolder);
      const args = ['create', '--for', platform];
      if (options.comment !== null && options.comment !== undefined) args.push('--comment', options.comment);
      if (options.level) args.push(`-${String(options.level).replace(/^-/, '')}`);
      args.push(outputName, ...files.map((file) => file.name));
      const status = module.callMain(args);
      const bytes = status === 0 ? FS.readFile(`${kWorkFolder}/${outputName}`) : new Uint8Array(0);
      return { status, ...module.output(), bytes, outputName };
    },
  };
}
