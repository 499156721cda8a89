#include "archive_json.h"

#include <cstdio>

#include "json_text.h"
#include "method_names.h"
#include "pack/cp437.h"
#include "pack/dos_datetime.h"
#include "run/member_header.h"

namespace sfx {
namespace {

std::optional<std::string> TextOrNull(const char* text) {
  if (text == nullptr) return std::nullopt;
  return text;
}

std::string MemberJson(const struct sfx_member_info& member, const std::string* test) {
  auto percent = Percent(member.packed_size, member.expanded_size);
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X", member.crc);
  std::string json = "{\"name\": " + JsonString(member.name_utf8) +
                     ", \"method\": " + std::to_string(member.method) +
                     ", \"methodName\": " + JsonString(MethodWord(static_cast<uint8_t>(member.method))) +
                     ", \"packedSize\": " + std::to_string(member.packed_size) +
                     ", \"expandedSize\": " + std::to_string(member.expanded_size) +
                     ", \"ratio\": " + (percent ? std::to_string(*percent) : "null") +
                     ", \"date\": \"" + FormatDosDate(member.dos_date) + "\", \"time\": \"" +
                     FormatDosTime(member.dos_time) + "\", \"crc\": \"" + crc +
                     "\", \"comment\": " + JsonStringOrNull(TextOrNull(member.comment_utf8));
  if (test) json += ", \"test\": " + JsonString(*test);
  return json + "}";
}

}  // namespace

std::optional<uint64_t> Percent(uint64_t packed, uint64_t expanded) {
  if (expanded == 0) return std::nullopt;
  return (packed * 100 + expanded / 2) / expanded;
}

std::string ArchiveJson(const ArchiveFile& file, const ArchiveJsonOptions& options) {
  const char* fieldBreak = options.oneLine ? ", " : ",\n ";
  const char* memberIndent = options.oneLine ? "" : "\n  ";
  const char* memberBreak = options.oneLine ? ", " : ",\n  ";
  const char* membersEnd = options.oneLine ? "" : "\n ";
  std::optional<std::string> selfName;
  if (const char* stamped = sfx_self_name(file.handle())) {
    selfName = Cp437ToUtf8(std::string(stamped).substr(0, kStoredNameSize - 1));
  }
  std::string json = "{\"file\": " + JsonString(file.path) + ", \"kind\": \"" +
                     sfx_kind_name(sfx_kind(file.handle())) +
                     "\", \"archiveOffset\": " + std::to_string(sfx_archive_offset(file.handle())) +
                     ", \"selfName\": " + JsonStringOrNull(selfName) + fieldBreak +
                     "\"comment\": " + JsonStringOrNull(TextOrNull(sfx_comment_utf8(file.handle()))) +
                     fieldBreak + "\"members\": [";
  const std::vector<struct sfx_member_info> members = Members(file);
  for (size_t i = 0; i < members.size(); ++i) {
    json += i == 0 ? memberIndent : memberBreak;
    json += MemberJson(members[i], options.memberTests ? &(*options.memberTests)[i] : nullptr);
  }
  json += std::string(members.empty() ? "" : membersEnd) + "]" + fieldBreak + "\"damage\": [";
  const std::vector<std::string> damage = DamageReports(file);
  for (size_t i = 0; i < damage.size(); ++i) json += (i == 0 ? "" : ", ") + JsonString(damage[i]);
  json += "]";
  for (const std::string& field : options.extraFields) json += ", " + field;
  return json + "}";
}

}  // namespace sfx
