#include "pack/archive_crc.h"

#include <algorithm>

#include "extract/crc16.h"

namespace sfx {

uint16_t ArchiveCrc(std::span<const uint8_t> data) {
  // The stub's update step takes a 16-bit count, so a member of any size goes through it in pieces.
  constexpr size_t kMaxPiece = 0xFFFF;
  uint16_t crc = 0;
  for (size_t done = 0; done < data.size();) {
    size_t piece = std::min(kMaxPiece, data.size() - done);
    crc = UpdateCrc(crc, static_cast<uint16_t>(piece), data.data() + done);
    done += piece;
  }
  return crc;
}

}  // namespace sfx
