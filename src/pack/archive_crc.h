// The CRC-16 of a member's expanded bytes, as stored in its header.
#pragma once

#include <cstdint>
#include <span>

namespace sfx {

uint16_t ArchiveCrc(std::span<const uint8_t> data);

}  // namespace sfx
