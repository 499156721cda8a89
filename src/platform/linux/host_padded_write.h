// Writes to a new file that leave the host's page cache in large blocks. The cache gives a file's
// pages in blocks no larger than the write that first touches them and aligned to their offset, so
// buffers of 65024 bytes each land in four or five small blocks, and every block costs the write path
// about as much as copying several pages. Zeros written past the end up to a boundary make the
// block that holds the end large and leave it ready for the next write; the file is cut back to its
// real length before anyone can see it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace sfx {

// Zeros to write behind a write of count bytes that ends at end, on a file the host holds up to
// hostSize: none unless the write is large and reaches past what is there already.
size_t PaddingBehind(uint64_t end, uint64_t hostSize, size_t count);

// One pwrite of count bytes at position followed by padding zeros; the host's result.
ssize_t WriteWithPadding(int descriptor, const void* bytes, size_t count, uint64_t position, size_t padding);

}  // namespace sfx
