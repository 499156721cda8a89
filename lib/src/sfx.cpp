// The C interface: a handle holds the whole file, the archive as the walk would meet it, and the
// outcome of the last walk. Every entry point catches what the C++ below it may throw.
#include "sfx.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "extract/output_name.h"
#include "member_walk.h"
#include "open_archive.h"
#include "pack/comment_text.h"
#include "pack/cp437.h"
#include "pack/member_header.h"
#include "pack/pack_error.h"
#include "pack/self_extracting.h"
#include "pack/stub_image.h"

#ifndef SFX_LIBRARY_VERSION
#error "the build names the library's version"
#endif

struct sfx_archive {
  struct Member {
    sfx::MemberFields header;
    std::string nameUtf8;
    std::optional<std::string> outputName;
    std::optional<std::string> comment;
    std::optional<std::string> commentUtf8;
    uint64_t offset = 0;
    std::string message;  // the walk's words for its last failure
  };

  std::vector<uint8_t> bytes;
  int kind = SFX_KIND_NONE;
  uint64_t offset = 0;
  std::optional<std::string> selfName;
  std::optional<std::string> comment;
  std::optional<std::string> commentUtf8;
  std::vector<Member> members;
  std::vector<sfx::DamageEvent> damage;
  std::vector<std::string> damageTexts;
  std::string message;
  sfx_callbacks callbacks = {};
};

namespace {

using sfx::ArchiveKind;

int KindOf(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::kPlain:
      return SFX_KIND_ARCHIVE;
    case ArchiveKind::kTagged:
      return SFX_KIND_SELF_EXTRACTING;
    case ArchiveKind::kDosExecutable:
      return SFX_KIND_DOS_EXECUTABLE;
    case ArchiveKind::kFoundByHeader:
      return SFX_KIND_FOUND_BY_HEADER;
  }
  return SFX_KIND_NONE;
}

// The name the walk would create the member's file under, or nullopt when it would skip it.
std::optional<std::string> OutputNameOf(const sfx::MemberFields& fields) {
  auto encoded = sfx::EncodeMemberHeader(fields);
  sfx::MemberHeader header;
  std::memcpy(header.bytes, encoded.data(), sizeof header.bytes);
  sfx::ReplaceControlBytes(header);
  sfx::CutUnendedName(header);
  sfx::DropDirectoryPart(header);
  if (!sfx::IsUsableName(header.name())) return std::nullopt;
  sfx::ReplaceRefusedBytes(header, "", "");
  return sfx::Cp437ToUtf8(reinterpret_cast<const char*>(header.name()));
}

std::optional<std::string> Utf8Comment(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  return sfx::DecodeCommentText(*stored);
}

// The damage in the words sfxtool reports it with.
std::string DamageText(const sfx_archive& archive, const sfx::DamageEvent& event) {
  const std::string at = std::to_string(event.offset);
  switch (event.type) {
    case SFX_DAMAGE_BAD_HEADER:
      return "bad member header at offset " + at + ", skipped " + std::to_string(event.skipped) + " bytes";
    case SFX_DAMAGE_NO_END_MARKER:
      return "the archive ends at offset " + at + " without its end marker";
    case SFX_DAMAGE_CUT_SHORT: {
      const sfx_archive::Member& member = archive.members.back();
      const uint64_t present = archive.bytes.size() - member.offset - sfx::kMemberHeaderSize;
      return member.header.name + ": packed data cut short, " + std::to_string(present) + " of " +
             std::to_string(member.header.packedSize) + " bytes";
    }
    case SFX_DAMAGE_RECORDS:
      return "bad extended record at offset " + at + ", the records behind it are not read";
    default:
      return "bad member header at offset " + at + ", nothing readable behind it";
  }
}

// Finds the archive and reads its listing into the handle: what the walk meets passing over every
// member.
int Load(sfx_archive& archive) {
  if (archive.bytes.size() > sfx::kLargestArchiveFile) {
    archive.message = "larger than 4 GiB, beyond DOS files";
    return SFX_E_TOO_LARGE;
  }
  sfx::LocatedArchive located;
  try {
    located = sfx::LocateArchive(archive.bytes);
  } catch (const sfx::DamageError& error) {
    archive.message = error.what();
    return SFX_E_BAD_OFFSET;
  } catch (const sfx::PackError& error) {
    archive.message = error.what();
    return SFX_E_NOT_ARCHIVE;
  }
  archive.kind = KindOf(located.kind);
  archive.offset = located.offset;
  std::span<const uint8_t> file(archive.bytes);
  if (located.kind == ArchiveKind::kTagged) {
    archive.selfName = sfx::ReadSelfName(file, *sfx::FindStubFields(file.first(located.offset)));
  }
  sfx::WalkListing listing = sfx::ListMembers(file, static_cast<uint32_t>(located.offset));
  archive.comment = listing.comment;
  archive.commentUtf8 = Utf8Comment(listing.comment);
  for (sfx::WalkListing::Member& member : listing.members) {
    sfx_archive::Member entry;
    entry.header = sfx::DecodeMemberHeader(std::span<const uint8_t, sfx::kMemberHeaderSize>(member.header));
    entry.nameUtf8 = sfx::Cp437ToUtf8(entry.header.name);
    entry.outputName = OutputNameOf(entry.header);
    entry.comment = std::move(member.comment);
    entry.commentUtf8 = Utf8Comment(entry.comment);
    entry.offset = member.offset;
    archive.members.push_back(std::move(entry));
  }
  for (const sfx::DamageEvent& event : listing.damage) archive.damageTexts.push_back(DamageText(archive, event));
  archive.damage = std::move(listing.damage);
  return SFX_OK;
}

const char* OrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// One walk in which the members marked wanted are expanded to write; the outcome goes to the
// members' messages and the handle's.
std::vector<sfx::MemberOutcome> Walk(sfx_archive& archive, std::vector<bool> wanted,
                                     std::function<bool(size_t, const uint8_t*, size_t)> write) {
  sfx::WalkPlan plan;
  plan.file = archive.bytes;
  plan.archiveOffset = static_cast<uint32_t>(archive.offset);
  for (size_t i = 0; i < archive.members.size(); ++i) {
    plan.memberAt[archive.members[i].offset] = i;
    plan.methods.push_back(archive.members[i].header.method);
  }
  plan.wanted = std::move(wanted);
  plan.write = std::move(write);
  plan.callbacks = archive.callbacks;
  std::vector<sfx::MemberOutcome> outcomes = sfx::WalkMembers(plan);
  archive.message.clear();
  for (size_t i = 0; i < outcomes.size(); ++i) {
    if (!plan.wanted[i]) continue;
    archive.members[i].message = outcomes[i].code == SFX_OK ? "" : outcomes[i].message;
    if (archive.message.empty()) archive.message = archive.members[i].message;
  }
  return outcomes;
}

}  // namespace

int sfx::OpenArchive(sfx_archive** result, const std::function<int(std::vector<uint8_t>&)>& read) {
  if (result == nullptr) return SFX_E_ARGUMENT;
  *result = nullptr;
  try {
    auto* archive = new sfx_archive;
    int code = read(archive->bytes);
    if (code == SFX_OK) code = Load(*archive);
    if (code == SFX_OK || code == SFX_E_NOT_ARCHIVE || code == SFX_E_BAD_OFFSET) {
      if (code != SFX_OK) archive->kind = SFX_KIND_NONE;
      *result = archive;
    } else {
      delete archive;
    }
    return code;
  } catch (const std::bad_alloc&) {
    return SFX_E_NO_MEMORY;
  }
}

int sfx::ExtractArchiveMember(sfx_archive* archive, size_t index, const std::function<bool(const uint8_t*, size_t)>& write) {
  if (archive == nullptr || index >= archive->members.size()) return SFX_E_ARGUMENT;
  try {
    std::vector<bool> wanted(archive->members.size(), false);
    wanted[index] = true;
    auto outcomes = Walk(*archive, std::move(wanted),
                         [&](size_t, const uint8_t* bytes, size_t count) { return write(bytes, count); });
    return outcomes[index].code;
  } catch (const std::bad_alloc&) {
    return SFX_E_NO_MEMORY;
  }
}

extern "C" {

const char* sfx_strerror(int code) {
  switch (code) {
    case SFX_OK:
      return "no error";
    case SFX_E_NOT_ARCHIVE:
      return "neither an archive nor a self-extracting file";
    case SFX_E_BAD_OFFSET:
      return "damaged self-extracting file: its ArchiveOffset does not point behind the stub";
    case SFX_E_READ:
      return "the file could not be read";
    case SFX_E_TOO_LARGE:
      return "larger than 4 GiB, beyond DOS files";
    case SFX_E_NO_MEMORY:
      return "not enough memory";
    case SFX_E_ARGUMENT:
      return "invalid argument";
    case SFX_E_DAMAGED:
      return "member damaged: its data do not expand or its CRC does not match";
    case SFX_E_METHOD:
      return "the member's method is not supported";
    case SFX_E_NOT_EXPANDED:
      return "the member was not expanded";
    case SFX_E_WRITE:
      return "the expanded bytes could not be written";
    case SFX_E_BUFFER:
      return "the buffer is too small for the member";
    default:
      return "unknown error";
  }
}

const char* sfx_version(void) { return SFX_LIBRARY_VERSION; }

const char* sfx_kind_name(int kind) {
  switch (kind) {
    case SFX_KIND_NONE:
      return "none";
    case SFX_KIND_SELF_EXTRACTING:
      return "self-extracting";
    case SFX_KIND_DOS_EXECUTABLE:
      return "dos-executable";
    case SFX_KIND_ARCHIVE:
      return "archive";
    case SFX_KIND_FOUND_BY_HEADER:
      return "found-by-header";
    default:
      return nullptr;
  }
}

int sfx_open_memory(const void* data, size_t size, sfx_archive** archive) {
  if (data == nullptr && size != 0) return SFX_E_ARGUMENT;
  return sfx::OpenArchive(archive, [&](std::vector<uint8_t>& bytes) {
    if (size > sfx::kLargestArchiveFile) return SFX_E_TOO_LARGE;
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.assign(begin, begin + size);
    return SFX_OK;
  });
}

void sfx_close(sfx_archive* archive) { delete archive; }

const char* sfx_message(const sfx_archive* archive) { return archive ? archive->message.c_str() : ""; }

int sfx_kind(const sfx_archive* archive) { return archive ? archive->kind : SFX_KIND_NONE; }

uint64_t sfx_archive_offset(const sfx_archive* archive) { return archive ? archive->offset : 0; }

const char* sfx_self_name(const sfx_archive* archive) { return archive ? OrNull(archive->selfName) : nullptr; }

const char* sfx_comment(const sfx_archive* archive, size_t* size) {
  if (archive == nullptr || !archive->comment) return nullptr;
  if (size != nullptr) *size = archive->comment->size();
  return archive->comment->c_str();
}

const char* sfx_comment_utf8(const sfx_archive* archive) {
  return archive ? OrNull(archive->commentUtf8) : nullptr;
}

size_t sfx_member_count(const sfx_archive* archive) { return archive ? archive->members.size() : 0; }

int sfx_member_info(const sfx_archive* archive, size_t index, struct sfx_member_info* info) {
  if (archive == nullptr || info == nullptr || index >= archive->members.size()) return SFX_E_ARGUMENT;
  const sfx_archive::Member& member = archive->members[index];
  info->name = member.header.name.c_str();
  info->name_utf8 = member.nameUtf8.c_str();
  info->output_name = OrNull(member.outputName);
  info->method = member.header.method;
  info->packed_size = member.header.packedSize;
  info->expanded_size = member.header.expandedSize;
  info->dos_date = member.header.date;
  info->dos_time = member.header.time;
  info->crc = member.header.crc;
  info->comment = OrNull(member.comment);
  info->comment_size = member.comment ? member.comment->size() : 0;
  info->comment_utf8 = OrNull(member.commentUtf8);
  info->offset = member.offset;
  return SFX_OK;
}

int sfx_member_time(const sfx_archive* archive, size_t index, sfx_time* time) {
  if (archive == nullptr || time == nullptr || index >= archive->members.size()) return SFX_E_ARGUMENT;
  const uint16_t date = archive->members[index].header.date;
  const uint16_t clock = archive->members[index].header.time;
  sfx_time fields = {1980 + (date >> 9), date >> 5 & 0xF, date & 0x1F, clock >> 11, clock >> 5 & 0x3F,
                     (clock & 0x1F) * 2};
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = fields.year % 4 == 0 && (fields.year % 100 != 0 || fields.year % 400 == 0);
  bool valid = fields.month >= 1 && fields.month <= 12 && fields.day >= 1 &&
               fields.day <= kDays[fields.month - 1] - (fields.month == 2 && !leap ? 1 : 0) &&
               fields.hour < 24 && fields.minute < 60 && fields.second < 60;
  if (!valid) return SFX_E_DAMAGED;
  *time = fields;
  return SFX_OK;
}

size_t sfx_damage_count(const sfx_archive* archive) { return archive ? archive->damage.size() : 0; }

int sfx_damage_get(const sfx_archive* archive, size_t index, sfx_damage* damage) {
  if (archive == nullptr || damage == nullptr || index >= archive->damage.size()) return SFX_E_ARGUMENT;
  const sfx::DamageEvent& event = archive->damage[index];
  damage->type = event.type;
  damage->offset = event.offset;
  damage->skipped = event.skipped;
  damage->text = archive->damageTexts[index].c_str();
  return SFX_OK;
}

int sfx_set_callbacks(sfx_archive* archive, const sfx_callbacks* callbacks) {
  if (archive == nullptr) return SFX_E_ARGUMENT;
  archive->callbacks = callbacks ? *callbacks : sfx_callbacks{};
  return SFX_OK;
}

int sfx_member_extract(sfx_archive* archive, size_t index, sfx_write_fn write, void* context) {
  if (write == nullptr) return SFX_E_ARGUMENT;
  return sfx::ExtractArchiveMember(archive, index,
                    [&](const uint8_t* bytes, size_t count) { return write(context, bytes, count) == 0; });
}

int sfx_member_extract_buffer(sfx_archive* archive, size_t index, void* buffer, size_t size, size_t* written) {
  if (archive == nullptr || written == nullptr || (buffer == nullptr && size != 0) ||
      index >= archive->members.size()) {
    return SFX_E_ARGUMENT;
  }
  *written = 0;
  bool overflow = false;
  int code = sfx::ExtractArchiveMember(archive, index, [&](const uint8_t* bytes, size_t count) {
    if (count > size - *written) {
      overflow = true;
      return false;
    }
    std::memcpy(static_cast<uint8_t*>(buffer) + *written, bytes, count);
    *written += count;
    return true;
  });
  if (overflow) {
    *written = archive->members[index].header.expandedSize;
    return SFX_E_BUFFER;
  }
  return code;
}

int sfx_member_test(sfx_archive* archive, size_t index) {
  return sfx::ExtractArchiveMember(archive, index, [](const uint8_t*, size_t) { return true; });
}

int sfx_test(sfx_archive* archive, int* codes) {
  if (archive == nullptr) return SFX_E_ARGUMENT;
  try {
    auto outcomes = Walk(*archive, std::vector<bool>(archive->members.size(), true),
                         [](size_t, const uint8_t*, size_t) { return true; });
    int first = SFX_OK;
    for (size_t i = 0; i < outcomes.size(); ++i) {
      if (codes != nullptr) codes[i] = outcomes[i].code;
      if (first == SFX_OK) first = outcomes[i].code;
    }
    return first;
  } catch (const std::bad_alloc&) {
    return SFX_E_NO_MEMORY;
  }
}

int sfx_extract_all(sfx_archive* archive, const sfx_output* output) {
  if (archive == nullptr || output == nullptr || output->console == nullptr || output->key == nullptr ||
      output->exists == nullptr || output->create == nullptr || output->write == nullptr ||
      output->finish == nullptr) {
    return -1;
  }
  try {
    return sfx::WalkToOutput(archive->bytes, static_cast<uint32_t>(archive->offset), *output, archive->callbacks);
  } catch (const std::bad_alloc&) {
    return 2;
  }
}

const char* sfx_member_message(const sfx_archive* archive, size_t index) {
  if (archive == nullptr || index >= archive->members.size()) return "";
  return archive->members[index].message.c_str();
}

}  // extern "C"
