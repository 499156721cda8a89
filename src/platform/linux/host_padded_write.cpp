#include "platform/linux/host_padded_write.h"

#include <sys/uio.h>

#include <bit>

namespace sfx {

namespace {

// Writes of this size and more are padded: a whole buffer's worth, not the small files of many
// small members, where the zeros would cost more than they save.
constexpr size_t kPaddedFrom = 32768;
// The boundary the zeros reach; a smaller file gets the power of two below its length, so that the
// zeros never cost more than the bytes written.
constexpr uint64_t kGrain = 262144;
constexpr size_t kZeroBlock = 4096;
// A whole page on a page's boundary: the kernel copies a misaligned source measurably slower, and
// the zeros are a good part of what a large file's writes carry. Not const, so that it lies among
// the zero-filled data, which take no room in the program file.
alignas(kZeroBlock) char zeros[kZeroBlock];

}  // namespace

size_t PaddingBehind(uint64_t end, uint64_t hostSize, size_t count) {
  if (count < kPaddedFrom || end <= hostSize) return 0;
  const uint64_t grain = end < kGrain ? std::bit_floor(end) : kGrain;
  return static_cast<size_t>((end + grain - 1) / grain * grain - end);
}

ssize_t WriteWithPadding(int descriptor, const void* bytes, size_t count, uint64_t position, size_t padding) {
  iovec parts[1 + kGrain / kZeroBlock];
  parts[0] = iovec{const_cast<void*>(bytes), count};
  int used = 1;
  // Every piece of zeros comes from the same small block, which stays in the processor's cache.
  for (size_t left = padding; left > 0; ++used) {
    const size_t piece = left < kZeroBlock ? left : kZeroBlock;
    parts[used] = iovec{zeros, piece};
    left -= piece;
  }
  return pwritev(descriptor, parts, used, static_cast<off_t>(position));
}

}  // namespace sfx
