#include "pack/archive_reader.h"

#include <algorithm>
#include <optional>

#include "pack/little_endian.h"

namespace sfx {
namespace {

enum class HeaderKind { kMember, kEnd, kInvalid };

class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, uint64_t fileOffset)
      : bytes_(bytes), fileOffset_(fileOffset) {}

  ArchiveReadResult Read() {
    if (ReadMembers()) ReadRecords();
    return std::move(result_);
  }

 private:
  size_t Remaining(size_t pos) const { return bytes_.size() - pos; }
  std::string Offset(size_t pos) const { return std::to_string(fileOffset_ + pos); }
  void Damage(DamagePlace::Kind kind, size_t pos, std::string what, uint64_t skipped = 0) {
    result_.damage.push_back(std::move(what));
    result_.damagePlaces.push_back({kind, fileOffset_ + pos, skipped});
  }

  // A header shorter than 29 bytes is judged as the stub judges it: only 1Ah 00h survives.
  HeaderKind KindAt(size_t pos) const {
    if (Remaining(pos) < 2 || bytes_[pos] != kHeaderMarker) return HeaderKind::kInvalid;
    if (bytes_[pos + 1] == kEndMethod) return HeaderKind::kEnd;
    if (Remaining(pos) < kMemberHeaderSize) return HeaderKind::kInvalid;
    return IsAcceptedMember(HeaderAt(pos)) ? HeaderKind::kMember : HeaderKind::kInvalid;
  }

  MemberFields HeaderAt(size_t pos) const {
    return DecodeMemberHeader(bytes_.subspan(pos).first<kMemberHeaderSize>());
  }

  std::optional<size_t> NextHeaderAfter(size_t pos) const {
    for (size_t at = pos + 1; at < bytes_.size(); ++at) {
      if (bytes_[at] == kHeaderMarker && KindAt(at) != HeaderKind::kInvalid) return at;
    }
    return std::nullopt;
  }

  // Leaves pos_ on the first record; false when the members did not end at an end marker.
  bool ReadMembers() {
    for (;;) {
      switch (KindAt(pos_)) {
        case HeaderKind::kEnd:
          pos_ += 2;
          return true;
        case HeaderKind::kMember:
          if (!ReadMember()) return false;
          break;
        case HeaderKind::kInvalid: {
          if (pos_ == bytes_.size()) {
            Damage(DamagePlace::kNoEndMarker, pos_, "the archive ends at offset " + Offset(pos_) + " without its end marker");
            return false;
          }
          auto next = NextHeaderAfter(pos_);
          if (!next) {
            Damage(DamagePlace::kNothingBehind, pos_, "bad member header at offset " + Offset(pos_) + ", nothing readable behind it");
            return false;
          }
          Damage(DamagePlace::kBadHeader, pos_, "bad member header at offset " + Offset(pos_) + ", skipped " +
                 std::to_string(*next - pos_) + " bytes", *next - pos_);
          pos_ = *next;
          break;
        }
      }
    }
  }

  bool ReadMember() {
    ArchiveMember member;
    member.header = HeaderAt(pos_);
    size_t dataStart = pos_ + kMemberHeaderSize;
    size_t present = std::min<size_t>(member.header.packedSize, Remaining(dataStart));
    member.packed.assign(bytes_.begin() + dataStart, bytes_.begin() + dataStart + present);
    result_.archive.members.push_back(std::move(member));
    result_.memberOffsets.push_back(fileOffset_ + pos_);
    if (present < result_.archive.members.back().header.packedSize) {
      const MemberFields& header = result_.archive.members.back().header;
      Damage(DamagePlace::kCutShort, pos_, header.name + ": packed data cut short, " + std::to_string(present) + " of " +
             std::to_string(header.packedSize) + " bytes");
      return false;
    }
    pos_ = dataStart + present;
    return true;
  }

  void ReadRecords() {
    size_t nextCommentIndex = 0;
    while (pos_ < bytes_.size()) {
      if (bytes_[pos_] != kRecordMarker) {
        Damage(DamagePlace::kRecords, pos_, "bad extended record at offset " + Offset(pos_) +
               ", the records behind it are not read");
        return;
      }
      if (Remaining(pos_) >= 2 && bytes_[pos_ + 1] == kRecordTypeEnd) return;
      if (Remaining(pos_) < kExtRecordHeaderSize) {
        Damage(DamagePlace::kRecords, pos_, "extended record at offset " + Offset(pos_) + " cut short");
        return;
      }
      uint8_t type = bytes_[pos_ + 1];
      uint16_t index = GetU16(&bytes_[pos_ + 2]);
      uint32_t length = GetU32(&bytes_[pos_ + 4]);
      size_t dataStart = pos_ + kExtRecordHeaderSize;
      if (length > Remaining(dataStart)) {
        Damage(DamagePlace::kRecords, pos_, "extended record at offset " + Offset(pos_) + " cut short, " +
               std::to_string(Remaining(dataStart)) + " of " + std::to_string(length) + " bytes");
        return;
      }
      if (type == kRecordTypeComment) {
        // The stub keeps one comment pending until its index comes up, so a comment whose index
        // has passed, or never comes, hides every record behind it.
        std::string where = index == 0 ? "the archive" : "member " + std::to_string(index);
        if (index < nextCommentIndex) {
          Damage(DamagePlace::kRecords, pos_, "comment for " + where + " at offset " + Offset(pos_) +
                 " is out of order; it and the records behind it are never shown");
          return;
        }
        if (index > result_.archive.members.size()) {
          Damage(DamagePlace::kRecords, pos_, "comment for " + where + " at offset " + Offset(pos_) + ", but the archive has " +
                 std::to_string(result_.archive.members.size()) + " members");
          return;
        }
        std::string text(bytes_.begin() + dataStart, bytes_.begin() + dataStart + length);
        if (index == 0) {
          result_.archive.comment = std::move(text);
        } else {
          result_.archive.members[index - 1].comment = std::move(text);
        }
        nextCommentIndex = size_t{index} + 1;
      }
      pos_ = dataStart + length;
    }
  }

  std::span<const uint8_t> bytes_;
  uint64_t fileOffset_;
  size_t pos_ = 0;
  ArchiveReadResult result_;
};

}  // namespace

ArchiveReadResult ReadArchive(std::span<const uint8_t> bytes, uint64_t fileOffset) {
  return Reader(bytes, fileOffset).Read();
}

}  // namespace sfx
