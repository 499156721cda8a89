#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

#include "commands.h"
#include "file_io.h"
#include "method_names.h"
#include "options.h"
#include "pack/archive_writer.h"
#include "pack/comment_text.h"
#include "pack/cp437.h"
#include "pack/dos_datetime.h"
#include "pack/dos_name.h"
#include "pack/encoder.h"
#include "pack/pack_error.h"
#include "pack/pack_member.h"
#include "pack/self_extracting.h"
#include "progress_line.h"
#include "stub_file.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr const char* kHelp =
    "usage: sfxtool create [OPTION]... OUT FILE|DIR...\n"
    "Packs each FILE as a member and writes the self-extracting file OUT, or with --archive-only\n"
    "the plain archive.\n"
    "\n"
    "  -m, --method METHOD     best (default: each member packed by every method and the\n"
    "                          smallest kept, stored when nothing is smaller), 2 or stored,\n"
    "                          3 or run, 8 or lzw+run, 9 or lzw, 10 or dict, 11 or window\n"
    "      --max-bits N        method 8: the largest code width, 9 to 13 (default 13)\n"
    "  -r, --recursive         pack the files in each DIR and its subdirectories; the archive\n"
    "                          has no folders, so each becomes a member under its own name\n"
    "      --rename            give a file whose name is not 8.3, or is already taken, a name\n"
    "                          made from it, and say so\n"
    "      --archive-only      write a plain archive, without the stub\n"
    "      --for PLATFORM      start OUT with the stub for linux, dos or windows (default:\n"
    "                          the platform sfxtool runs on)\n"
    "      --stub PATH         start OUT with the stub file PATH instead\n"
    "      --self-name NAME    the DOS name OUT is shipped under (default: OUT's own name)\n"
    "      --comment TEXT      the archive comment\n"
    "      --comment-file FILE the archive comment, read from FILE\n"
    "      --member-comment NAME=TEXT\n"
    "                          a comment for the member NAME\n"
    "      --member-comment-file NAME=FILE\n"
    "                          a comment for the member NAME, read from FILE\n"
    "  -q, --quiet             no progress display and no notices\n"
    "  -h, --help              show this help\n"
    "\n"
    "Members are named by their files' base names in DOS 8.3 form, upper-cased; comments name\n"
    "members that way, in any case. Comments are UTF-8 and are stored in code page 437 with\n"
    "CR LF line ends.\n";

const OptionDefinition kOptions[] = {
    {"method", 'm', true},       {"max-bits", 0, true},
    {"recursive", 'r', false},   {"rename", 0, false},
    {"archive-only", 0, false},  {"stub", 0, true},
    {"for", 0, true},
    {"self-name", 0, true},      {"comment", 0, true},
    {"comment-file", 0, true},   {"member-comment", 0, true},
    {"member-comment-file", 0, true}, {"quiet", 'q', false},
    {"help", 'h', false},
};

// Tried in this order by best, so that stored wins every tie.
constexpr uint8_t kMethods[] = {2, 3, 8, 9, 10, 11};

std::string EncodeComment(const std::string& subject, const std::string& utf8) {
  try {
    return EncodeCommentText(utf8);
  } catch (const PackError& error) {
    throw ToolError(subject, error.what());
  }
}

std::string ReadCommentFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  return EncodeComment(path, std::string(bytes.begin(), bytes.end()));
}

// One encoder for a chosen method, all of them for best.
std::vector<std::unique_ptr<Encoder>> ChooseEncoders(const ParsedArgs& parsed) {
  std::vector<uint8_t> methods(std::begin(kMethods), std::end(kMethods));
  if (const std::string* given = parsed.Single("method"); given && *given != "best") {
    auto parsedMethod = ParseMethod(*given);
    if (!parsedMethod) {
      throw ToolError("", "unknown method " + *given + " (see sfxtool create --help)");
    }
    methods = {*parsedMethod};
  }
  EncoderOptions options;
  if (const std::string* given = parsed.Single("max-bits")) {
    int bits = 0;
    const char* end = given->data() + given->size();
    auto [stop, error] = std::from_chars(given->data(), end, bits);
    if (error != std::errc() || stop != end || bits < 9 || bits > 13) {
      throw ToolError("", "--max-bits must be 9 to 13, not " + *given);
    }
    options.maxBits = static_cast<uint8_t>(bits);
  }
  std::vector<std::unique_ptr<Encoder>> encoders;
  for (uint8_t method : methods) {
    auto encoder = MakeEncoder(method, options);
    if (!encoder) throw ToolError("", "method " + std::to_string(method) + " is not available");
    encoders.push_back(std::move(encoder));
  }
  return encoders;
}

struct InputFile {
  std::string path;
  std::string dosName;
  ArchiveMember member;
};

// The regular files of a DIR operand and its subdirectories, in name order so that an archive
// made twice comes out the same.
std::vector<std::string> FilesBelow(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(directory, error), end;
  for (; !error && walk != end; walk.increment(error)) {
    if (walk->is_regular_file(error)) files.push_back(walk->path().string());
  }
  if (error) throw ToolError(directory, error.message());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ExpandOperands(std::span<const std::string> operands, bool recursive) {
  std::vector<std::string> files;
  for (const std::string& operand : operands) {
    std::error_code error;
    if (!std::filesystem::is_directory(operand, error)) {
      files.push_back(operand);
      continue;
    }
    if (!recursive) throw ToolError(operand, "a directory; give -r to pack the files in it");
    std::vector<std::string> below = FilesBelow(operand);
    files.insert(files.end(), below.begin(), below.end());
  }
  return files;
}

// Every file's DOS name. A name that is no 8.3 name, or that an earlier file has, is refused, or
// with rename replaced by one made from it; names that fit are handed out first so that a made
// name never takes one a later file has as its own.
std::vector<InputFile> NameInputs(const std::vector<std::string>& paths, bool rename,
                                  bool notices) {
  std::vector<InputFile> inputs(paths.size());
  std::map<std::string, std::string> pathByName;
  std::vector<size_t> unnamed;
  for (size_t i = 0; i < paths.size(); ++i) {
    inputs[i].path = paths[i];
    std::string dosName;
    try {
      dosName = ToDosName(BaseName(paths[i]));
    } catch (const PackError& error) {
      if (!rename) throw ToolError(paths[i], std::string("cannot be a member: ") + error.what());
      unnamed.push_back(i);
      continue;
    }
    auto [earlier, added] = pathByName.emplace(dosName, paths[i]);
    if (!added) {
      if (!rename) {
        throw ToolError(paths[i], "its DOS name " + dosName + " is also that of " + earlier->second);
      }
      unnamed.push_back(i);
      continue;
    }
    inputs[i].dosName = dosName;
  }
  for (size_t i : unnamed) {
    std::string made;
    try {
      made = DeriveDosName(BaseName(paths[i]), [&](const std::string& name) {
        return pathByName.count(name) != 0;
      });
    } catch (const PackError& error) {
      throw ToolError(paths[i], error.what());
    }
    pathByName.emplace(made, paths[i]);
    inputs[i].dosName = made;
    if (notices) {
      std::fprintf(stderr, "sfxtool: %s: stored as %s\n", paths[i].c_str(),
                   Cp437ToUtf8(made).c_str());
    }
  }
  return inputs;
}

void PackInput(InputFile& input, const std::vector<std::unique_ptr<Encoder>>& encoders,
               ProgressLine& progress, const std::string& step) {
  std::time_t modified = 0;
  std::vector<uint8_t> contents = ReadWholeFile(input.path, &modified);
  std::vector<const Encoder*> tried;
  for (const auto& encoder : encoders) tried.push_back(encoder.get());
  std::string label = "sfxtool: packing " + Cp437ToUtf8(input.dosName) + " (" + step + ")";
  auto showEncoder = [&](const Encoder& encoder) {
    progress.Show(tried.size() > 1 ? label + " method " + std::to_string(encoder.Method()) : label);
  };
  try {
    input.member =
        PackMemberSmallest(input.dosName, ToDosDateTime(modified), contents, tried, showEncoder);
  } catch (const PackError& error) {
    throw ToolError(input.path, error.what());
  }
}

// NAME=VALUE of --member-comment and --member-comment-file: the member's index and the value.
std::pair<size_t, std::string> SplitMemberComment(const std::string& option, const std::string& arg,
                                                  const std::vector<InputFile>& inputs) {
  size_t equals = arg.find('=');
  if (equals == std::string::npos) {
    throw ToolError("", "--" + option + " needs NAME=..., not " + arg);
  }
  std::string name = arg.substr(0, equals);
  std::string dosName;
  try {
    dosName = ToDosName(name);
  } catch (const PackError&) {
    // A name that is no DOS name matches no member, which is the error reported below.
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (inputs[i].dosName == dosName) return {i, arg.substr(equals + 1)};
  }
  throw ToolError("--" + option + " " + name, "no member of that name");
}

Archive BuildArchive(const ParsedArgs& parsed, std::span<const std::string> operands) {
  std::vector<std::unique_ptr<Encoder>> encoders = ChooseEncoders(parsed);
  bool quiet = parsed.Has("quiet");
  std::vector<InputFile> inputs = NameInputs(ExpandOperands(operands, parsed.Has("recursive")),
                                             parsed.Has("rename"), !quiet);
  if (inputs.empty()) throw ToolError("", "no files to pack");
  ProgressLine progress(!quiet);
  for (size_t i = 0; i < inputs.size(); ++i) {
    PackInput(inputs[i], encoders, progress,
              std::to_string(i + 1) + " of " + std::to_string(inputs.size()));
  }
  progress.Clear();

  Archive archive;
  const std::string* commentText = parsed.Single("comment");
  const std::string* commentFile = parsed.Single("comment-file");
  if (commentText && commentFile) throw ToolError("", "give --comment or --comment-file, not both");
  if (commentText) archive.comment = EncodeComment("--comment", *commentText);
  if (commentFile) archive.comment = ReadCommentFile(*commentFile);

  for (const std::string option : {"member-comment", "member-comment-file"}) {
    for (const std::string& arg : parsed.All(option)) {
      auto [index, value] = SplitMemberComment(option, arg, inputs);
      std::optional<std::string>& comment = inputs[index].member.comment;
      if (comment) throw ToolError(inputs[index].path, "given more than one member comment");
      comment = option == "member-comment" ? EncodeComment("--member-comment " + arg, value)
                                           : ReadCommentFile(value);
    }
  }
  for (InputFile& input : inputs) archive.members.push_back(std::move(input.member));
  return archive;
}

}  // namespace

int RunCreate(std::span<const std::string> args) {
  ParsedArgs parsed = ParseArgs(args, kOptions, "create");
  if (parsed.Has("help")) {
    std::fputs(kHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() < 2) {
    throw ToolError("", "create needs OUT and at least one FILE (see sfxtool create --help)");
  }
  const std::string& outPath = parsed.operands[0];
  bool archiveOnly = parsed.Has("archive-only");
  const std::string* selfNameGiven = parsed.Single("self-name");
  if (archiveOnly && (parsed.Has("stub") || parsed.Has("for") || selfNameGiven)) {
    throw ToolError("", "--archive-only writes no stub; --stub, --for and --self-name do not apply");
  }
  // The stub is checked before the packing, which can take long.
  std::vector<uint8_t> stub;
  std::string selfName;
  if (!archiveOnly) {
    stub = LoadStub(ChooseStubPath(parsed, "create"));
    selfName = ChooseSelfName(outPath, selfNameGiven);
  }

  Archive archive = BuildArchive(parsed, std::span(parsed.operands).subspan(1));
  std::vector<uint8_t> archiveBytes;
  try {
    archiveBytes = WriteArchive(archive);
  } catch (const PackError& error) {
    throw ToolError(outPath, error.what());
  }
  if (archiveOnly) {
    WriteFileAtomically(outPath, archiveBytes, 0644);
  } else {
    WriteFileAtomically(outPath, MakeSelfExtracting(stub, selfName, archiveBytes), 0755);
  }
  return kExitSuccess;
}

}  // namespace sfx
