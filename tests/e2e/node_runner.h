// A runner for the Node command: each self-extracting file is extracted by
// `node sfxtool-wasm.js extract`, with the stub's command line given as the command's options: /W
// is -o, the output folder is -d's, and the answers to the replace question come on standard input
// as the stub's do. A case whose command line has no such form is a failed run, never a guess.
#pragma once

#include <string>

#include "e2e/command_runner.h"

namespace sfx::e2e {

class NodeRunner : public CommandRunner {
 public:
  // `script` is the Node command's module; `unavailable` says why the WebAssembly build is not
  // there ("" when it is).
  NodeRunner(std::string node, std::string script, std::string unavailable);

 protected:
  CommandLine Command(const Invocation& run) const override;
};

}  // namespace sfx::e2e
