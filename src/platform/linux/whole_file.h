// A whole file read into memory by path or by descriptor, for the library, whose callers hand it
// one or the other. Nothing is kept open: a path's file is closed again, a descriptor is left to
// its owner, at the position where it stood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sfx {

enum class WholeFileResult { kRead, kReadError, kTooLarge, kNoMemory };

// limit: a file of more bytes is kTooLarge and is not read.
WholeFileResult ReadWholeDescriptor(int fd, uint64_t limit, std::vector<uint8_t>& bytes);
WholeFileResult ReadWholePath(const char* path, uint64_t limit, std::vector<uint8_t>& bytes);

// All count bytes to the descriptor where it stands; false on an error of the system's.
bool WriteWholeDescriptor(int fd, const uint8_t* bytes, size_t count);

}  // namespace sfx
