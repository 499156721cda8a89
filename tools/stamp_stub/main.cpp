// Build step: sets the bare stub's ArchiveOffset to the size of its own file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "pack/stub_image.h"

// Rewrites the stub in place: reads it whole, finds its fields, sets the offset while passing the
// self name back as it was, and writes the image over the same path. The inner block closes the
// input before that path is truncated.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stamp_stub STUB\n");
    return 2;
  }
  std::vector<uint8_t> image;
  {
    std::ifstream in(argv[1], std::ios::binary);
    image.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto tag = sfx::FindStubFields(image);
  if (!tag) {
    std::fprintf(stderr, "stamp_stub: %s: the fields tag is missing or not unique\n", argv[1]);
    return 1;
  }
  sfx::SetStubFields(image, *tag, static_cast<uint32_t>(image.size()), sfx::ReadSelfName(image, *tag));
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return out ? 0 : 1;
}
