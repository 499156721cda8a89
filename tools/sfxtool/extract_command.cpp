#include <cstdio>
#include <string>
#include <filesystem>
#include <system_error>

#include "archive_file.h"
#include "commands.h"
#include "options.h"
#include "platform/host_dos.h"
#include "platform/tool_platform.h"
#include "progress_line.h"
#include "quiet_console.h"
#include "sfx.h"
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

// The walk's files, questions and console, which the library hands out, on the host's DOS
// services: the same services the self-extracting program runs on, so that files are written,
// replaced and removed on a signal as it does it.
class HostOutput {
 public:
  HostOutput(Dos& host, QuietConsole* quiet, bool neverOverwrite, ProgressLine& progress, std::string label)
      : host_(host), quiet_(quiet), neverOverwrite_(neverOverwrite), progress_(progress), label_(std::move(label)) {}

  sfx_output Output(bool overwrite) {
    sfx_output output = {};
    output.context = this;
    output.console = [](void* context, unsigned char character, int text) {
      static_cast<HostOutput*>(context)->Console(character, text);
    };
    output.key = [](void* context, unsigned char* key) { return static_cast<HostOutput*>(context)->Key(*key); };
    output.exists = [](void* context, const char* name) { return static_cast<HostOutput*>(context)->Exists(name); };
    output.create = [](void* context, const char* name) { return static_cast<HostOutput*>(context)->Create(name); };
    output.write = [](void* context, const void* data, size_t size, size_t* written) {
      return static_cast<HostOutput*>(context)->Write(data, size, *written);
    };
    output.finish = [](void* context, int keep, uint16_t date, uint16_t time) {
      static_cast<HostOutput*>(context)->Finish(keep != 0, date, time);
    };
    output.cannot_hold = host_.BytesNamesCannotHold();
    output.cannot_end_in = host_.BytesNamesCannotEndIn();
    output.overwrite = overwrite ? 1 : 0;
    return output;
  }

  sfx_callbacks Callbacks() {
    sfx_callbacks callbacks = {};
    callbacks.context = this;
    callbacks.progress = [](void* context, uint64_t read, uint64_t size) {
      auto* output = static_cast<HostOutput*>(context);
      output->progress_.ShowShare(output->label_, read, size);
    };
    return callbacks;
  }

 private:
  void Console(unsigned char character, int text) {
    if (quiet_ != nullptr) {
      quiet_->Put(character, text);
    } else if (text == SFX_TEXT_BAR) {
      host_.ProgressBarOutput(character);
    } else {
      host_.CharacterOutput(character);
    }
  }

  // -n answers every question No, shown as a typed key would be.
  int Key(unsigned char& key) {
    if (quiet_ != nullptr) quiet_->BeforeKey();
    uint8_t typed = 'n';
    if (neverOverwrite_) {
      host_.CharacterOutput(typed);
    } else if (!host_.KeyboardInputWithEcho(typed)) {
      return 0;
    }
    key = typed;
    return 1;
  }

  int Exists(const char* name) {
    constexpr uint16_t kFindAttributes = 7;  // read-only, hidden and system files, as the walk asks
    uint8_t area[kFindAreaSize];
    uint8_t* saved = host_.GetDiskTransferAddress();
    host_.SetDiskTransferAddress(area);
    const bool found = !host_.FindFirst(name, kFindAttributes).Failed();
    host_.SetDiskTransferAddress(saved);
    return found ? 1 : 0;
  }

  int Create(const char* name) {
    DosResult created = host_.Create(name, 0);
    if (created.Failed()) return created.error;
    handle_ = static_cast<DosHandle>(created.value);
    name_ = name;
    return 0;
  }

  int Write(const void* data, size_t size, size_t& written) {
    DosResult put = host_.Write(handle_, data, static_cast<uint16_t>(size));
    if (put.Failed()) return put.error;
    written = put.value;
    return 0;
  }

  void Finish(bool keep, uint16_t date, uint16_t time) {
    host_.SetFileDateTime(handle_, date, time);
    host_.CloseOutput(handle_, name_.c_str(), keep);
    handle_ = kNoHandle;
  }

  Dos& host_;
  QuietConsole* quiet_;
  bool neverOverwrite_;
  ProgressLine& progress_;
  std::string label_;
  DosHandle handle_ = kNoHandle;
  std::string name_;
};

// The stub never replaces its own file: the walk holds it open for reading, and the host refuses
// to create over a file open for reading. The walk here reads the archive from memory, so the
// file is held open through the same services for the same refusal, by the path they offer for it
// behind the environment strings.
class HeldOwnFile {
 public:
  explicit HeldOwnFile(Dos& host) : host_(host) {
    const uint8_t* environment = host.EnvironmentBlock();
    size_t at = 0;
    while (environment[at] != 0 || environment[at + 1] != 0) ++at;
    const char* ownPath = reinterpret_cast<const char*>(environment + at + 4);  // the NULs, the count
    DosResult opened = host.Open(ownPath, 0);
    if (!opened.Failed()) handle_ = static_cast<DosHandle>(opened.value);
  }
  ~HeldOwnFile() {
    if (handle_ != kNoHandle) host_.Close(handle_);
  }
  HeldOwnFile(const HeldOwnFile&) = delete;
  HeldOwnFile& operator=(const HeldOwnFile&) = delete;

 private:
  Dos& host_;
  DosHandle handle_ = kNoHandle;
};

void EnterDirectory(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(PathOf(directory), error);
  if (error) throw ToolError(directory, ErrorText(error));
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
  std::string absolute = Utf8Of(std::filesystem::absolute(PathOf(file.path)));
  if (directory) EnterDirectory(*directory);

  int walkStatus = 0;
  {
    // The stub draws its own bar where its messages go; the line on standard error is for when
    // they go elsewhere.
    ProgressLine progress(!parsed.Has("quiet") && !StandardOutputIsTerminal());
    HostDos host("", absolute.c_str());
    HeldOwnFile ownFile(host);
    QuietConsole quiet(host);
    HostOutput output(host, parsed.Has("quiet") ? &quiet : nullptr, neverOverwrite, progress,
                      "sfxtool: extracting " + file.path);
    const sfx_callbacks callbacks = output.Callbacks();
    sfx_set_callbacks(file.handle(), &callbacks);
    const sfx_output files = output.Output(overwrite);
    walkStatus = sfx_extract_all(file.handle(), &files);
    sfx_set_callbacks(file.handle(), nullptr);
  }
  std::fflush(stdout);
  ReportStoppedWalk(file.path, static_cast<uint8_t>(walkStatus));
  return ToolStatusOfWalk(static_cast<uint8_t>(walkStatus));
}

}  // namespace sfx
