// sfxtool: makes archives and self-extracting files, lists, tests and extracts them.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "platform/tool_platform.h"
#include "tool_error.h"

namespace {

constexpr const char* kVersion = "sfxtool " SFX_VERSION "\n";

constexpr const char* kHelp =
    "usage: sfxtool COMMAND [ARGUMENT]...\n"
    "\n"
    "  create OUT FILE|DIR...  pack files into the self-extracting file OUT\n"
    "  attach ARCHIVE OUT      put the stub in front of an existing archive\n"
    "  list FILE               list a self-extracting file or an archive\n"
    "  test FILE               expand every member in memory and check its CRC\n"
    "  extract FILE            extract the members as the self-extracting file would\n"
    "  scan PATH...            find the files that hold an archive in whole folder trees\n"
    "\n"
    "'sfxtool COMMAND --help' describes a command; 'sfxtool --version' shows the version.\n"
    "Exit status: 0 success, 1 a damaged member, 2 bad usage or a file that cannot be used.\n";

int Dispatch(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs(kHelp, stderr);
    return sfx::kExitUsage;
  }
  const std::string& command = args[0];
  std::span<const std::string> rest = std::span(args).subspan(1);
  if (command == "create") return sfx::RunCreate(rest);
  if (command == "attach") return sfx::RunAttach(rest);
  if (command == "list") return sfx::RunList(rest);
  if (command == "test") return sfx::RunTest(rest);
  if (command == "extract") return sfx::RunExtract(rest);
  if (command == "scan") return sfx::RunScan(rest);
  if (command == "--help" || command == "-h") {
    std::fputs(kHelp, stdout);
    return sfx::kExitSuccess;
  }
  if (command == "--version") {
    std::fputs(kVersion, stdout);
    return sfx::kExitSuccess;
  }
  throw sfx::ToolError("", "unknown command " + command + " (see sfxtool --help)");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Dispatch(sfx::CommandArguments(argc, argv));
  } catch (const sfx::ToolError& error) {
    if (error.Subject().empty()) {
      std::fprintf(stderr, "sfxtool: %s\n", error.what());
    } else {
      std::fprintf(stderr, "sfxtool: %s: %s\n", error.Subject().c_str(), error.what());
    }
    return error.Status();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sfxtool: %s\n", error.what());
    return sfx::kExitUsage;
  }
}
