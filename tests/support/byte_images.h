// Byte images the tests put together: several pieces joined, and a DOS program's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sfx::test {

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A DOS program's header saying its image is pages * 512 bytes less the unused part of the last
// page, padded to imageSize with fill.
inline std::vector<uint8_t> DosProgram(uint16_t pages, uint16_t lastPageBytes, size_t imageSize, uint8_t fill) {
  std::vector<uint8_t> image(imageSize, fill);
  image[0] = 'M';
  image[1] = 'Z';
  image[2] = static_cast<uint8_t>(lastPageBytes);
  image[3] = static_cast<uint8_t>(lastPageBytes >> 8);
  image[4] = static_cast<uint8_t>(pages);
  image[5] = static_cast<uint8_t>(pages >> 8);
  return image;
}

}  // namespace sfx::test
