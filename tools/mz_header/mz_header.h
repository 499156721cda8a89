// The header of a DOS executable (MZ) for an image that needs no relocation: DOS loads exactly the
// image behind the header, gives the program the memory it asks for beyond it, and starts it at the
// given entry with the given stack. Whatever follows the image in the file is not loaded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace sfx {

inline constexpr size_t kMzHeaderSize = 32;

// Where the program starts and what it needs, from the segment that DOS loads it at.
struct MzLayout {
  uint16_t entry = 0;             // initial IP, with CS the load segment
  uint16_t stackSegment = 0;      // initial SS, in paragraphs from the load segment (DOS adds it)
  uint16_t stackTop = 0;          // initial SP
  uint16_t extraParagraphs = 0;   // memory beyond the image: the least DOS must give (the most: all)
};

// The layout as the linker writes it: four 16-bit little-endian words in the order above.
std::optional<MzLayout> ParseMzLayout(std::span<const uint8_t> bytes);

// The header for an image of imageSize bytes; none when header and image do not fit what DOS loads.
std::optional<std::array<uint8_t, kMzHeaderSize>> MakeMzHeader(uint32_t imageSize, const MzLayout& layout);

}  // namespace sfx
