#include <cstdio>

#include "archive_file.h"
#include "archive_json.h"
#include "commands.h"
#include "method_names.h"
#include "options.h"
#include "pack/comment_text.h"
#include "pack/cp437.h"
#include "pack/dos_datetime.h"
#include "run/member_header.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr const char* kHelp =
    "usage: sfxtool list [OPTION]... FILE\n"
    "Lists the archive in FILE, a self-extracting file or a plain archive: the archive comment,\n"
    "then each member with its method, packed and expanded size, packed size as a percentage of\n"
    "the expanded size, DOS date and time, CRC-16 and comment.\n"
    "\n"
    "      --json              one JSON object instead: the file, where its archive begins and\n"
    "                          how it was found, the comments, the members and the damage\n"
    "  -h, --help              show this help\n";

const OptionDefinition kOptions[] = {{"json", 0, false}, {"help", 'h', false}};

// Comment lines as the stub shows them: the text, then one line end.
void PrintComment(const std::string& stored, const char* indent) {
  std::string text = DecodeCommentText(stored) + "\n";
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    std::printf("%s%s\n", line.empty() ? "" : indent, line.c_str());
    start = end + 1;
  }
}

std::string Ratio(uint64_t packed, uint64_t expanded) {
  auto percent = Percent(packed, expanded);
  return percent ? std::to_string(*percent) + "%" : "-";
}

// Names are padded by characters, not by the bytes of their UTF-8 form.
std::string PaddedName(const std::string& stored) {
  return Cp437ToUtf8(stored) + std::string(stored.size() < 12 ? 12 - stored.size() : 0, ' ');
}

void PrintListing(const ArchiveFile& file) {
  size_t commentSize = 0;
  const char* commentText = sfx_comment(file.handle(), &commentSize);
  if (auto comment = StoredComment(commentText, commentSize)) {
    PrintComment(*comment, "");
    std::printf("\n");
  }
  std::printf("%-12s  %-14s  %10s  %10s  %5s  %-10s  %-8s  %s\n", "Name", "Method", "Packed",
              "Expanded", "Ratio", "Date", "Time", "CRC");
  uint64_t totalPacked = 0;
  uint64_t totalExpanded = 0;
  const std::vector<struct sfx_member_info> members = Members(file);
  for (const struct sfx_member_info& member : members) {
    const auto method = static_cast<uint8_t>(member.method);
    std::printf("%s  %2u %-11s  %10u  %10u  %5s  %s  %s  %04X\n", PaddedName(member.name).c_str(),
                member.method, MethodWord(method).c_str(), member.packed_size, member.expanded_size,
                Ratio(member.packed_size, member.expanded_size).c_str(),
                FormatDosDate(member.dos_date).c_str(), FormatDosTime(member.dos_time).c_str(), member.crc);
    if (auto comment = StoredComment(member.comment, member.comment_size)) PrintComment(*comment, "  ");
    totalPacked += member.packed_size;
    totalExpanded += member.expanded_size;
  }
  std::string count = std::to_string(members.size()) + (members.size() == 1 ? " member" : " members");
  std::printf("%-12s  %14s  %10llu  %10llu  %5s\n", count.c_str(), "",
              static_cast<unsigned long long>(totalPacked),
              static_cast<unsigned long long>(totalExpanded),
              Ratio(totalPacked, totalExpanded).c_str());
}

}  // namespace

int RunList(std::span<const std::string> args) {
  ParsedArgs parsed = ParseArgs(args, kOptions, "list");
  if (parsed.Has("help")) {
    std::fputs(kHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() != 1) {
    throw ToolError("", "list needs one FILE (see sfxtool list --help)");
  }
  ArchiveFile file = ReadArchiveFile(parsed.operands[0]);
  if (parsed.Has("json")) {
    std::printf("%s\n", ArchiveJson(file, {}).c_str());
  } else {
    PrintListing(file);
  }
  std::fflush(stdout);
  const std::vector<std::string> damage = DamageReports(file);
  for (const std::string& report : damage) {
    std::fprintf(stderr, "sfxtool: %s: %s\n", file.path.c_str(), report.c_str());
  }
  return damage.empty() ? kExitSuccess : kExitDamaged;
}

}  // namespace sfx
