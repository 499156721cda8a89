// Writes as the Linux layer makes them, for its build as a WebAssembly module. Its files live in the
// module's memory or behind Node's calls, with no page cache to hand large blocks to, so nothing is
// padded; and this emscripten's pwritev would write every part at the same offset.
#include "platform/linux/host_padded_write.h"

#include <unistd.h>

namespace sfx {

size_t PaddingBehind(uint64_t, uint64_t, size_t) { return 0; }

ssize_t WriteWithPadding(int descriptor, const void* bytes, size_t count, uint64_t position, size_t) {
  return pwrite(descriptor, bytes, count, static_cast<off_t>(position));
}

}  // namespace sfx
