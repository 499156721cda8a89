#include "archive_json.h"

#include <cstdio>

#include "json_text.h"
#include "method_names.h"
#include "pack/comment_text.h"
#include "pack/cp437.h"
#include "pack/dos_datetime.h"

namespace sfx {
namespace {

std::optional<std::string> CommentUtf8(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  return DecodeCommentText(*stored);
}

std::string MemberJson(const ArchiveMember& member, const std::string* test) {
  const MemberFields& header = member.header;
  auto percent = Percent(header.packedSize, header.expandedSize);
  char crc[5];
  std::snprintf(crc, sizeof crc, "%04X", header.crc);
  std::string json = "{\"name\": " + JsonString(Cp437ToUtf8(header.name)) +
                     ", \"method\": " + std::to_string(header.method) +
                     ", \"methodName\": " + JsonString(MethodWord(header.method)) +
                     ", \"packedSize\": " + std::to_string(header.packedSize) +
                     ", \"expandedSize\": " + std::to_string(header.expandedSize) +
                     ", \"ratio\": " + (percent ? std::to_string(*percent) : "null") +
                     ", \"date\": \"" + FormatDosDate(header.date) + "\", \"time\": \"" +
                     FormatDosTime(header.time) + "\", \"crc\": \"" + crc +
                     "\", \"comment\": " + JsonStringOrNull(CommentUtf8(member.comment));
  if (test) json += ", \"test\": " + JsonString(*test);
  return json + "}";
}

}  // namespace

const char* KindName(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kPlain:
      return "archive";
    case ArchiveKind::kTagged:
      return "self-extracting";
    case ArchiveKind::kDosExecutable:
      return "dos-executable";
    case ArchiveKind::kFoundByHeader:
      return "found-by-header";
  }
  return "";
}

std::optional<uint64_t> Percent(uint64_t packed, uint64_t expanded) {
  if (expanded == 0) return std::nullopt;
  return (packed * 100 + expanded / 2) / expanded;
}

std::string ArchiveJson(const ArchiveFile& file, const ArchiveReadResult& read,
                        const ArchiveJsonOptions& options) {
  const char* fieldBreak = options.oneLine ? ", " : ",\n ";
  const char* memberIndent = options.oneLine ? "" : "\n  ";
  const char* memberBreak = options.oneLine ? ", " : ",\n  ";
  const char* membersEnd = options.oneLine ? "" : "\n ";
  std::optional<std::string> selfName;
  if (file.located.kind == ArchiveKind::kTagged) {
    selfName = Cp437ToUtf8(reinterpret_cast<const char*>(file.Fields().selfName));
  }
  std::string json = "{\"file\": " + JsonString(file.path) + ", \"kind\": \"" +
                     KindName(file.located.kind) +
                     "\", \"archiveOffset\": " + std::to_string(file.located.offset) +
                     ", \"selfName\": " + JsonStringOrNull(selfName) + fieldBreak +
                     "\"comment\": " + JsonStringOrNull(CommentUtf8(read.archive.comment)) +
                     fieldBreak + "\"members\": [";
  const auto& members = read.archive.members;
  for (size_t i = 0; i < members.size(); ++i) {
    json += i == 0 ? memberIndent : memberBreak;
    json += MemberJson(members[i], options.memberTests ? &(*options.memberTests)[i] : nullptr);
  }
  json += std::string(members.empty() ? "" : membersEnd) + "]" + fieldBreak + "\"damage\": [";
  for (size_t i = 0; i < read.damage.size(); ++i) {
    json += (i == 0 ? "" : ", ") + JsonString(read.damage[i]);
  }
  json += "]";
  for (const std::string& field : options.extraFields) json += ", " + field;
  return json + "}";
}

}  // namespace sfx
