#include "e2e/node_runner.h"

#include <unistd.h>

#include <filesystem>

namespace sfx::e2e {

namespace {

CommandRunner::Settings NodeSettings(std::string node, std::string script, std::string unavailable) {
  CommandRunner::Settings settings;
  settings.platform = Platform::kNode;
  settings.stub = SFX_STUB_PATH;  // sfxtool extract reads the archive behind any stub
  if (!unavailable.empty()) {
    settings.unavailable = "the WebAssembly build is skipped: " + unavailable;
  } else if (access(node.c_str(), X_OK) != 0) {
    settings.unavailable = "node is not found (" + node + ")";
  } else if (access(script.c_str(), R_OK) != 0) {
    settings.unavailable = script + " is not built";
  }
  settings.wrapper = {node, script, "extract"};
  return settings;
}

}  // namespace

NodeRunner::NodeRunner(std::string node, std::string script, std::string unavailable)
    : CommandRunner(NodeSettings(std::move(node), std::move(script), std::move(unavailable))) {}

CommandRunner::CommandLine NodeRunner::Command(const Invocation& run) const {
  CommandLine command{settings().wrapper, ""};
  std::string folder;
  for (const std::string& argument : run.arguments) {
    if (argument == "/W" || argument == "/w") {
      command.argv.push_back("-o");
    } else if (argument.starts_with('/') && !std::filesystem::is_directory(argument)) {
      command.failure = "sfxtool extract has no option for the stub's switch " + argument;
    } else if (!folder.empty()) {
      command.failure = "the stub's command line names two output folders: " + folder + ", " + argument;
    } else {
      folder = argument;
    }
  }
  if (!folder.empty()) command.argv.insert(command.argv.end(), {"-d", folder});
  command.argv.push_back(run.program);
  return command;
}

}  // namespace sfx::e2e
