#include "support/archive_builder.h"

#include <algorithm>
#include <cstring>

#include "pack/archive_crc.h"

namespace sfx::test {

namespace {
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
}  // namespace

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> MemberHeaderBytes(const TestMember& member) {
  std::vector<uint8_t> out(2 + 13);
  out[0] = 0x1A;
  out[1] = member.method;
  std::memcpy(&out[2], member.name.data(), std::min<size_t>(member.name.size(), 13));
  Put32(out, static_cast<uint32_t>(member.packed.size()));
  Put16(out, member.date);
  Put16(out, member.time);
  Put16(out, member.crcOverride >= 0 ? static_cast<uint16_t>(member.crcOverride) : ArchiveCrc(member.expanded));
  Put32(out, static_cast<uint32_t>(member.expanded.size()));
  return out;
}

ArchiveBuilder& ArchiveBuilder::Stored(const std::string& name, const std::vector<uint8_t>& data) {
  TestMember member;
  member.name = name;
  member.packed = data;
  member.expanded = data;
  return Member(member);
}

ArchiveBuilder& ArchiveBuilder::Member(const TestMember& member) {
  std::vector<uint8_t> header = MemberHeaderBytes(member);
  bytes_.insert(bytes_.end(), header.begin(), header.end());
  bytes_.insert(bytes_.end(), member.packed.begin(), member.packed.end());
  return *this;
}

ArchiveBuilder& ArchiveBuilder::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ArchiveBuilder& ArchiveBuilder::EndMarker() { return Raw({0x1A, 0x00}); }

ArchiveBuilder& ArchiveBuilder::Record(uint8_t type, uint16_t index, const std::vector<uint8_t>& data) {
  bytes_.push_back(0xFE);
  bytes_.push_back(type);
  Put16(bytes_, index);
  Put32(bytes_, static_cast<uint32_t>(data.size()));
  return Raw(data);
}

ArchiveBuilder& ArchiveBuilder::EndRecords() { return Raw({0xFE, 0x00}); }

}  // namespace sfx::test
