// The stub is linked without the C++ runtime's allocation, whose failure path brings in exception
// handling; the host layer's one allocation needs these. A failed allocation ends the program.
#include <windows.h>

#include <cstddef>
#include <new>

void* operator new(std::size_t size) {
  void* block = HeapAlloc(GetProcessHeap(), 0, size);
  if (block == nullptr) ExitProcess(255);
  return block;
}

void operator delete(void* block) noexcept {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
