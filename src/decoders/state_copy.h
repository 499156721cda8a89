// Moves a decoder's scalar state between the WorkArea and the working copy it runs on.
#pragma once

#include <cstdint>

namespace sfx {

// Copies count bytes from source to destination in ascending order: the first byte alone when the
// count is odd, the rest as 16-bit words.
void StateCopy(void* destination, const void* source, uint16_t count);

}  // namespace sfx
