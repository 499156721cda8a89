// Build step: makes the DOS executable from the stub's raw image and the layout the linker wrote, and
// refuses one larger than LARGEST bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "mz_header/mz_header.h"

namespace {

std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: mz_header IMAGE LAYOUT OUTPUT LARGEST\n");
    return 2;
  }
  const unsigned long largest = std::strtoul(argv[4], nullptr, 10);
  const std::vector<uint8_t> image = ReadAll(argv[1]);
  const auto layout = sfx::ParseMzLayout(ReadAll(argv[2]));
  if (!layout) {
    std::fprintf(stderr, "mz_header: %s: not a layout of four 16-bit words\n", argv[2]);
    return 1;
  }
  const auto header = sfx::MakeMzHeader(static_cast<uint32_t>(image.size()), *layout);
  if (!header) {
    std::fprintf(stderr, "mz_header: %s: empty, or too large for DOS to load\n", argv[1]);
    return 1;
  }
  if (header->size() + image.size() > largest) {
    std::fprintf(stderr, "mz_header: %s: %zu bytes, more than the %lu allowed\n", argv[3],
                 header->size() + image.size(), largest);
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header->data()), static_cast<std::streamsize>(header->size()));
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return out ? 0 : 1;
}
