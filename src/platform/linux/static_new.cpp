// The static stub is linked without the C++ runtime; the host layer's one allocation needs these.
// Without exceptions a failed allocation cannot be reported to the caller, so it ends the program.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  void* block = std::malloc(size);
  if (block == nullptr) std::abort();
  return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
