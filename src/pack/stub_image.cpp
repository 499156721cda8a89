/*
 * Locates the tagged fields in a stub's bytes and reads or overwrites them in place.
 * FindStubFields checks that the fields fit behind the tag; the other functions rely on that and
 * need a tag offset it would accept.
 */
#include "pack/stub_image.h"

#include <algorithm>
#include <cstring>

namespace sfx {

std::optional<size_t> FindStubFields(std::span<const uint8_t> image) {
  auto first = std::search(image.begin(), image.end(), kStubFieldsTag.begin(), kStubFieldsTag.end());
  if (first == image.end()) return std::nullopt;
  size_t offset = static_cast<size_t>(first - image.begin());
  if (offset + kStubFieldsSize > image.size()) return std::nullopt;
  // Searching on from the next byte finds a second tag even where its fields would not fit.
  auto again = std::search(first + 1, image.end(), kStubFieldsTag.begin(), kStubFieldsTag.end());
  if (again != image.end()) return std::nullopt;
  return offset;
}

void SetStubFields(std::span<uint8_t> image, size_t tagOffset, uint32_t archiveOffset,
                   const std::string& selfName) {
  uint8_t* fields = image.data() + tagOffset + kStubFieldsTag.size();
  for (int i = 0; i < 4; ++i) fields[i] = static_cast<uint8_t>(archiveOffset >> (8 * i));
  std::memset(fields + 4, 0, kSelfNameSize);
  // At most 12 bytes go over the 13 zeroed ones, so a NUL always ends the name; a longer name is
  // cut.
  std::memcpy(fields + 4, selfName.data(), std::min(selfName.size(), kSelfNameSize - 1));
}

uint32_t ReadArchiveOffset(std::span<const uint8_t> image, size_t tagOffset) {
  const uint8_t* fields = image.data() + tagOffset + kStubFieldsTag.size();
  return uint32_t{fields[0]} | uint32_t{fields[1]} << 8 | uint32_t{fields[2]} << 16 |
         uint32_t{fields[3]} << 24;
}

std::string ReadSelfName(std::span<const uint8_t> image, size_t tagOffset) {
  const char* name = reinterpret_cast<const char*>(image.data() + tagOffset + kStubFieldsTag.size() + 4);
  return std::string(name, strnlen(name, kSelfNameSize));
}

}  // namespace sfx
