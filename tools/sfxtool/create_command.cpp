#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "file_io.h"
#include "input_check.h"
#include "member_names.h"
#include "method_names.h"
#include "options.h"
#include "output_check.h"
#include "pack_options.h"
#include "parallel_pack.h"
#include "pack/archive_writer.h"
#include "pack/comment_text.h"
#include "pack/cp437.h"
#include "pack/dos_datetime.h"
#include "pack/dos_name.h"
#include "pack/encoder.h"
#include "pack/pack_error.h"
#include "pack/pack_member.h"
#include "pack/self_extracting.h"
#include "platform/tool_platform.h"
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
    "  -m, --method METHOD     best (default: each member packed by the methods that can\n"
    "                          pack it smallest, judged on samples of it, and the smallest\n"
    "                          kept, stored when nothing is smaller), 2 or stored, 3 or run,\n"
    "                          8 or lzw+run, 9 or lzw, 10 or dict, 11 or window\n"
    "  -1 ... -9               the effort of packing: -1 fastest, -9 smallest (default -6)\n"
    "  -j, --jobs N            pack on N threads (default: one per processor); the output is\n"
    "                          the same for every N\n"
    "      --max-bits N        method 8: the largest code width, 9 to 13 (default 13)\n"
    "  -r, --recursive         pack the files in each DIR and its subdirectories; the archive\n"
    "                          has no folders, so each becomes a member under its own name\n"
    "      --strict-names      refuse files whose names are no 8.3 names, are taken or are\n"
    "                          a device's, and an OUT whose name is no 8.3 name, instead of\n"
    "                          renaming them\n"
    "      --rename            the default; accepted for older scripts\n"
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
    "  -f, --force             replace OUT even when it exists and is neither an archive nor\n"
    "                          a self-extracting file (one of those is replaced without -f)\n"
    "  -q, --quiet             no progress display and no notices\n"
    "  -h, --help              show this help\n"
    "\n"
    "Members are named by their files' base names in DOS 8.3 form, upper-cased as DOS does in\n"
    "code page 437, accented letters included. A file whose name is no 8.3 name, is already\n"
    "taken or is a device's (CON, LPT1.TXT) is stored under a name made from its own\n"
    "(\"Long File Name.text\" as LONG_FIL.TEX, a second a.txt as A~1.TXT, con as CON~1), and a\n"
    "notice says so; OUT's DOS name is made the same way. Comments name members by their stored\n"
    "names, in any case. Comments are UTF-8 and are stored in code page 437 with CR LF line ends.\n"
    "A member holds at most 30081023 bytes. Every FILE and comment file is checked before\n"
    "anything is packed, and all that fail are reported. OUT must not be one of the FILEs; an\n"
    "earlier OUT found in a DIR is left out, with a notice.\n";

const OptionDefinition kOptions[] = {
    {"method", 'm', true},       {"max-bits", 0, true},
    {"recursive", 'r', false},   {"rename", 0, false},
    {"strict-names", 0, false},
    {"archive-only", 0, false},  {"stub", 0, true},
    {"for", 0, true},            {"force", 'f', false},
    {"self-name", 0, true},      {"comment", 0, true},
    {"comment-file", 0, true},   {"member-comment", 0, true},
    {"member-comment-file", 0, true}, {"quiet", 'q', false},
    {"help", 'h', false},
};

std::vector<OptionDefinition> CreateOptions() {
  std::vector<OptionDefinition> options(std::begin(kOptions), std::end(kOptions));
  options.insert(options.end(), kPackEffortOptions.begin(), kPackEffortOptions.end());
  return options;
}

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
std::vector<std::unique_ptr<Encoder>> ChooseEncoders(const ParsedArgs& parsed, TaskRunner runTasks) {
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
  options.level = CompressionLevel(parsed);
  options.runTasks = std::move(runTasks);
  std::vector<std::unique_ptr<Encoder>> encoders;
  for (uint8_t method : methods) {
    auto encoder = MakeEncoder(method, options);
    if (!encoder) throw ToolError("", "method " + std::to_string(method) + " is not available");
    encoders.push_back(std::move(encoder));
  }
  return encoders;
}

using InputFile = PackSource;

// The regular files of a DIR operand and its subdirectories, in name order so that an archive
// made twice comes out the same.
std::vector<std::string> FilesBelow(const std::string& directory) {
  std::vector<std::string> files;
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(PathOf(directory), error), end;
  for (; !error && walk != end; walk.increment(error)) {
    if (walk->is_regular_file(error)) files.push_back(Utf8Of(walk->path()));
  }
  if (error) throw ToolError(directory, ErrorText(error));
  std::sort(files.begin(), files.end());
  return files;
}

// An earlier output inside a directory is left out rather than refused: a build that runs twice
// writes its archive where its files are.
std::vector<std::string> ExpandOperands(std::span<const std::string> operands, bool recursive,
                                        const std::string& outPath, bool notices) {
  std::optional<FileIdentity> output = IdentityOf(outPath);
  std::vector<std::string> files;
  for (const std::string& operand : operands) {
    std::error_code error;
    if (!std::filesystem::is_directory(PathOf(operand), error)) {
      files.push_back(operand);
      continue;
    }
    if (!recursive) throw ToolError(operand, "a directory; give -r to pack the files in it");
    for (const std::string& file : FilesBelow(operand)) {
      if (output && IdentityOf(file) == output) {
        if (notices) std::fprintf(stderr, "sfxtool: %s: the output, left out of the members\n", file.c_str());
        continue;
      }
      files.push_back(file);
    }
  }
  return files;
}

std::vector<InputFile> NameInputs(const std::vector<std::string>& paths, const ParsedArgs& parsed) {
  if (parsed.Has("rename") && parsed.Has("strict-names")) {
    throw ToolError("", "give --rename or --strict-names, not both");
  }
  // Comment files are read after the packing; a missing one must not cost a long run first.
  std::vector<std::string> commentFiles = parsed.All("comment-file");
  for (const std::string& arg : parsed.All("member-comment-file")) {
    if (size_t equals = arg.find('='); equals != std::string::npos) {
      commentFiles.push_back(arg.substr(equals + 1));
    }
  }
  CheckInputs(paths, commentFiles);
  std::vector<std::string> names =
      NameMembers(paths, parsed.Has("strict-names"), !parsed.Has("quiet"));
  std::vector<InputFile> inputs(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    inputs[i].path = paths[i];
    inputs[i].dosName = names[i];
  }
  return inputs;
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

struct ArchiveComments {
  std::optional<std::string> archive;
  std::vector<std::optional<std::string>> members;  // by member index
};

ArchiveComments GatherComments(const ParsedArgs& parsed, const std::vector<InputFile>& inputs) {
  ArchiveComments comments;
  const std::string* commentText = parsed.Single("comment");
  const std::string* commentFile = parsed.Single("comment-file");
  if (commentText && commentFile) throw ToolError("", "give --comment or --comment-file, not both");
  if (commentText) comments.archive = EncodeComment("--comment", *commentText);
  if (commentFile) comments.archive = ReadCommentFile(*commentFile);

  comments.members.resize(inputs.size());
  for (const std::string option : {"member-comment", "member-comment-file"}) {
    for (const std::string& arg : parsed.All(option)) {
      auto [index, value] = SplitMemberComment(option, arg, inputs);
      std::optional<std::string>& comment = comments.members[index];
      if (comment) throw ToolError(inputs[index].path, "given more than one member comment");
      comment = option == "member-comment" ? EncodeComment("--member-comment " + arg, value)
                                           : ReadCommentFile(value);
    }
  }
  return comments;
}

// Packs the inputs into out behind what it holds, member by member as they are done, and ends
// the archive.
void WriteArchiveTo(AtomicFileWriter& out, const std::string& outPath, const PackPlan& plan,
                    WorkerPool& pool, bool quiet, const std::vector<InputFile>& inputs,
                    const ArchiveComments& comments) {
  ProgressLine progress(!quiet);
  auto show = [&](size_t awaited, uint64_t done, uint64_t total) {
    progress.ShowShare("sfxtool: packing " + Cp437ToUtf8(inputs[awaited].dosName) + " (" +
                           std::to_string(awaited + 1) + " of " + std::to_string(inputs.size()) + ")",
                       done, total);
  };
  try {
    size_t delivered = 0;
    PackInOrder(inputs, plan, pool, [&](ArchiveMember member) {
      // Only a method given with -m can leave a member larger than its stored form.
      if (!quiet && member.packed.size() > member.header.expandedSize) {
        progress.Clear();
        std::fprintf(stderr, "sfxtool: %s: method %d (%s) makes it larger: %zu bytes packed, %u stored\n",
                     inputs[delivered].path.c_str(), member.header.method,
                     MethodWord(member.header.method).c_str(), member.packed.size(),
                     static_cast<unsigned>(member.header.expandedSize));
      }
      ++delivered;
      out.Write(CheckedMemberHeader(member));
      out.Write(member.packed);
    }, show);
    progress.Clear();
    out.Write(ArchiveEndBytes(comments.archive, comments.members));
  } catch (const PackError& error) {
    throw ToolError(outPath, error.what());
  }
}

}  // namespace

int RunCreate(std::span<const std::string> args) {
  ParsedArgs parsed = ParseArgs(args, CreateOptions(), "create");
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
    selfName = ChooseSelfName(outPath, selfNameGiven, parsed.Has("strict-names"),
                              !parsed.Has("quiet"));
  }

  PackPlan plan;
  plan.level = CompressionLevel(parsed);
  plan.jobs = JobCount(parsed);
  // Before the encoders, which hand it their tasks: it outlives them.
  WorkerPool pool(plan.jobs);
  const std::vector<std::unique_ptr<Encoder>> encoders =
      ChooseEncoders(parsed, [&pool](std::span<const std::function<void()>> tasks) { pool.RunAll(tasks); });
  for (const auto& encoder : encoders) plan.encoders.push_back(encoder.get());
  std::vector<std::string> paths = ExpandOperands(std::span(parsed.operands).subspan(1),
                                                  parsed.Has("recursive"), outPath,
                                                  !parsed.Has("quiet"));
  std::vector<InputFile> inputs = NameInputs(paths, parsed);
  if (inputs.empty()) throw ToolError("", "no files to pack");
  CheckOutput(outPath, paths, parsed.Has("force"));
  const ArchiveComments comments = GatherComments(parsed, inputs);
  AtomicFileWriter out(outPath);
  if (!archiveOnly) {
    try {
      out.Write(StampedStub(stub, selfName));
    } catch (const PackError& error) {
      throw ToolError(outPath, error.what());
    }
  }
  WriteArchiveTo(out, outPath, plan, pool, parsed.Has("quiet"), inputs, comments);
  out.Commit(archiveOnly ? 0644 : 0755);
  return kExitSuccess;
}

}  // namespace sfx
