#!/usr/bin/env node
// sfxtool-wasm: sfxtool's commands as a WebAssembly module, on the host's files. The module finds
// the stubs beside itself, in the package's folder.
require('../sfxtool-wasm.js');
