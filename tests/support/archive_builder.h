// Builds archive bytes for tests: members with their headers, the end marker, extended records, and
// raw bytes anywhere for damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfx::test {

std::vector<uint8_t> Bytes(const std::string& text);

struct TestMember {
  uint8_t method = 2;
  std::string name = "A.TXT";
  std::vector<uint8_t> packed;
  std::vector<uint8_t> expanded;  // the CRC and expanded size come from these bytes
  uint16_t date = 0x5A21;         // 2025-01-01
  uint16_t time = 0x6000;         // 12:00:00
  int crcOverride = -1;
};

class ArchiveBuilder {
 public:
  // A stored member.
  ArchiveBuilder& Stored(const std::string& name, const std::vector<uint8_t>& data);
  ArchiveBuilder& Member(const TestMember& member);
  ArchiveBuilder& Raw(const std::vector<uint8_t>& bytes);
  ArchiveBuilder& EndMarker();
  ArchiveBuilder& Record(uint8_t type, uint16_t index, const std::vector<uint8_t>& data);
  ArchiveBuilder& Comment(uint16_t index, const std::string& text) { return Record(1, index, Bytes(text)); }
  ArchiveBuilder& EndRecords();
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> MemberHeaderBytes(const TestMember& member);

}  // namespace sfx::test
