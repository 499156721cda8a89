#include <charconv>
#include <cstdio>
#include <map>

#include "commands.h"
#include "file_io.h"
#include "method_names.h"
#include "options.h"
#include "pack/archive_writer.h"
#include "pack/comment_text.h"
#include "pack/dos_datetime.h"
#include "pack/dos_name.h"
#include "pack/encoder.h"
#include "pack/pack_error.h"
#include "pack/pack_member.h"
#include "pack/self_extracting.h"
#include "stub_file.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr const char* kHelp =
    "usage: sfxtool create [OPTION]... OUT FILE...\n"
    "Packs each FILE as a member and writes the self-extracting file OUT.\n"
    "\n"
    "  -m, --method METHOD     2 or stored (default), 3 or run, 8 or lzw+run, 9 or lzw,\n"
    "                          10 or dict, 11 or window\n"
    "      --max-bits N        method 8: the largest code width, 9 to 13 (default 13)\n"
    "      --stub PATH         the stub to start OUT with (default: sfxstub beside sfxtool)\n"
    "      --self-name NAME    the DOS name OUT is shipped under (default: OUT's own name)\n"
    "      --comment TEXT      the archive comment\n"
    "      --comment-file FILE the archive comment, read from FILE\n"
    "      --member-comment NAME=TEXT\n"
    "                          a comment for the member NAME\n"
    "      --member-comment-file NAME=FILE\n"
    "                          a comment for the member NAME, read from FILE\n"
    "  -h, --help              show this help\n"
    "\n"
    "Members are named by their files' base names in DOS 8.3 form, upper-cased; comments name\n"
    "members that way, in any case. Comments are UTF-8 and are stored in code page 437 with\n"
    "CR LF line ends.\n";

const OptionDefinition kOptions[] = {
    {"method", 'm', true},       {"max-bits", 0, true},
    {"stub", 0, true},           {"self-name", 0, true},
    {"comment", 0, true},        {"comment-file", 0, true},
    {"member-comment", 0, true}, {"member-comment-file", 0, true},
    {"help", 'h', false},
};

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

std::unique_ptr<Encoder> ChooseEncoder(const ParsedArgs& parsed) {
  uint8_t method = 2;
  if (const std::string* given = parsed.Single("method")) {
    auto parsedMethod = ParseMethod(*given);
    if (!parsedMethod) {
      throw ToolError("", "unknown method " + *given + " (see sfxtool create --help)");
    }
    method = *parsedMethod;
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
  auto encoder = MakeEncoder(method, options);
  if (!encoder) throw ToolError("", "method " + std::to_string(method) + " is not available");
  return encoder;
}

struct InputFile {
  std::string path;
  ArchiveMember member;
};

InputFile PackFile(const std::string& path, const Encoder& encoder) {
  std::string dosName;
  try {
    dosName = ToDosName(BaseName(path));
  } catch (const PackError& error) {
    throw ToolError(path, std::string("cannot be a member: ") + error.what());
  }
  std::time_t modified = 0;
  std::vector<uint8_t> contents = ReadWholeFile(path, &modified);
  try {
    return {path, PackMember(dosName, ToDosDateTime(modified), contents, encoder)};
  } catch (const PackError& error) {
    throw ToolError(path, error.what());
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
    if (inputs[i].member.header.name == dosName) return {i, arg.substr(equals + 1)};
  }
  throw ToolError("--" + option + " " + name, "no member of that name");
}

Archive BuildArchive(const ParsedArgs& parsed, std::span<const std::string> files) {
  std::unique_ptr<Encoder> encoder = ChooseEncoder(parsed);
  std::vector<InputFile> inputs;
  std::map<std::string, std::string> pathByName;
  for (const std::string& path : files) {
    InputFile input = PackFile(path, *encoder);
    auto [earlier, added] = pathByName.emplace(input.member.header.name, path);
    if (!added) {
      throw ToolError(
          path, "its DOS name " + input.member.header.name + " is also that of " + earlier->second);
    }
    inputs.push_back(std::move(input));
  }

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
  const std::string* stubPath = parsed.Single("stub");
  std::string stubFile = stubPath ? *stubPath : DefaultStubPath();
  std::vector<uint8_t> stub = LoadStub(stubFile);
  std::string selfName = ChooseSelfName(outPath, parsed.Single("self-name"));

  Archive archive = BuildArchive(parsed, std::span(parsed.operands).subspan(1));
  std::vector<uint8_t> archiveBytes;
  try {
    archiveBytes = WriteArchive(archive);
  } catch (const PackError& error) {
    throw ToolError(outPath, error.what());
  }
  WriteFileAtomically(outPath, MakeSelfExtracting(stub, selfName, archiveBytes), 0755);
  return kExitSuccess;
}

}  // namespace sfx
