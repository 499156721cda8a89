#include <cstdio>
#include <filesystem>
#include <system_error>

#include "archive_file.h"
#include "commands.h"
#include "forwarding_dos.h"
#include "options.h"
#include "platform/host_dos.h"
#include "platform/tool_platform.h"
#include "progress_line.h"
#include "quiet_walk_dos.h"
#include "read_progress_dos.h"
#include "startup/stub_main.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr const char* kHelp =
    "usage: sfxtool extract [OPTION]... FILE\n"
    "Extracts the archive in FILE as its self-extracting file would: a plain archive, a\n"
    "self-extracting file, or an archive behind a DOS program. The messages are the stub's own,\n"
    "on standard output; before replacing a file it asks, unless -o or -n says what to do.\n"
    "\n"
    "  -d, --directory DIR     extract into DIR, made when it is missing (default: here)\n"
    "  -o, --overwrite         replace existing files without asking\n"
    "  -n, --no-overwrite      never replace an existing file\n"
    "  -q, --quiet             only the questions and the failures: no progress display, no\n"
    "                          comments, no lines of members expanded without fault\n"
    "  -h, --help              show this help\n"
    "\n"
    "Exit status: 0 every member extracted and its CRC matched, 1 a member failed,\n"
    "2 bad usage or a file that could not be read or written.\n";

const OptionDefinition kOptions[] = {{"directory", 'd', true},
                                     {"overwrite", 'o', false},
                                     {"no-overwrite", 'n', false},
                                     {"quiet", 'q', false},
                                     {"help", 'h', false}};

// Answers every question No, echoed as a typed key would be.
class NeverOverwriteDos : public ForwardingDos {
 public:
  using ForwardingDos::ForwardingDos;
  bool KeyboardInputWithEcho(uint8_t& key) override {
    key = 'n';
    CharacterOutput(key);
    return true;
  }
};

void EnterDirectory(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(PathOf(directory), error);
  if (error) throw ToolError(directory, error.message());
  ChangeDirectory(directory);
}

}  // namespace

int RunExtract(std::span<const std::string> args) {
  ParsedArgs parsed = ParseArgs(args, kOptions, "extract");
  if (parsed.Has("help")) {
    std::fputs(kHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() != 1) {
    throw ToolError("", "extract needs one FILE (see sfxtool extract --help)");
  }
  bool overwrite = parsed.Has("overwrite");
  bool neverOverwrite = parsed.Has("no-overwrite");
  if (overwrite && neverOverwrite) throw ToolError("", "give -o or -n, not both");
  const std::string* directory = parsed.Single("directory");

  ArchiveFile file = ReadArchiveFile(parsed.operands[0]);
  // The walk opens the file again by its path, which must survive the change of directory.
  std::string absolute = Utf8Of(std::filesystem::absolute(PathOf(file.path)));
  if (directory) EnterDirectory(*directory);

  uint8_t walkStatus = 0;
  {
    // The stub draws its own bar where its messages go; the line on standard error is for when
    // they go elsewhere.
    ProgressLine progress(!parsed.Has("quiet") && !StandardOutputIsTerminal());
    HostDos host(overwrite ? "/W" : "", absolute.c_str());
    ReadProgressDos reading(host, progress, "sfxtool: extracting " + file.path,
                            file.ArchiveSize());
    NeverOverwriteDos declining(reading);
    Dos& answering = neverOverwrite ? static_cast<Dos&>(declining) : reading;
    QuietWalkDos quiet(answering);
    walkStatus = StubMain(parsed.Has("quiet") ? static_cast<Dos&>(quiet) : answering, file.Fields());
  }
  std::fflush(stdout);
  ReportStoppedWalk(file.path, walkStatus);
  return ToolStatusOfWalk(walkStatus);
}

}  // namespace sfx
