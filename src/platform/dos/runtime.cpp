// The few library functions that the compiler's code calls on, for a build without a C library.
#include <cstring>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  void* to = destination;
  size_t words = count / 4;
  size_t bytes = count % 4;
  asm volatile("rep movsl (%%esi), %%es:(%%edi)\n\tmovl %%edx, %%ecx\n\trep movsb (%%esi), %%es:(%%edi)"
               : "+D"(to), "+S"(source), "+c"(words)
               : "d"(bytes)
               : "memory");
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to <= from || to >= from + count) return memcpy(destination, source, count);
  // Overlapping with the destination above: from the last byte down.
  to += count - 1;
  from += count - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  void* to = destination;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return destination;
}

void* memchr(const void* area, int value, size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(area);
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(bytes + i);
  }
  return nullptr;
}

int memcmp(const void* first, const void* second, size_t count) {
  const auto* a = static_cast<const unsigned char*>(first);
  const auto* b = static_cast<const unsigned char*>(second);
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Objects are never destroyed: the program ends through DOS with its objects in place.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;

}  // extern "C"

// A virtual destructor's deleting variant refers to these; no object of the program is on a heap.
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
