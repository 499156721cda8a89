// The library's entry points on any file: open from memory, every listing call, the test of all
// members with every callback set, each member expanded to a callback and to a buffer, and the
// whole walk onto the caller's outputs. Besides
// the sanitizers it checks that the codes are the documented ones, that every way of expanding a
// member agrees with the test of all of them, and that a buffer is never written past its size.
// (The walk judges a member by its CRC alone, as the self-extracting program does, so the bytes it
// gives need not number the stored expanded size.)
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sfx.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsCode(int code) { return code >= SFX_OK && code <= SFX_E_BUFFER; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfx_archive* archive = nullptr;
  const int opened = sfx_open_memory(data, size, &archive);
  Check(IsCode(opened));
  if (archive == nullptr) return 0;
  Check(sfx_kind_name(sfx_kind(archive)) != nullptr);
  Check(sfx_archive_offset(archive) <= size);
  sfx_comment(archive, nullptr);
  const size_t count = sfx_member_count(archive);
  Check(opened == SFX_OK || count == 0);
  for (size_t i = 0; i < sfx_damage_count(archive); ++i) {
    sfx_damage damage;
    Check(sfx_damage_get(archive, i, &damage) == SFX_OK && damage.text != nullptr);
  }

  sfx_callbacks callbacks = {nullptr, [](void*, const char* line) { Check(line != nullptr); },
                             [](void*, int type, uint64_t, uint64_t) { Check(type >= 1 && type <= 5); },
                             [](void*, uint64_t, uint64_t) {}};
  sfx_set_callbacks(archive, &callbacks);
  std::vector<int> codes(count);
  Check(IsCode(sfx_test(archive, codes.data())));

  for (size_t i = 0; i < count && i < 8; ++i) {
    struct sfx_member_info info;
    Check(sfx_member_info(archive, i, &info) == SFX_OK && info.name != nullptr);
    sfx_time time;
    sfx_member_time(archive, i, &time);
    uint64_t produced = 0;
    const int code = sfx_member_extract(archive, i, [](void* context, const void*, size_t piece) {
      *static_cast<uint64_t*>(context) += piece;
      return 0;
    }, &produced);
    Check(IsCode(code) && code == codes[i]);

    std::vector<uint8_t> buffer(64 + 8, 0xA5);
    size_t written = 0;
    const int intoBuffer = sfx_member_extract_buffer(archive, i, buffer.data(), 64, &written);
    Check(IsCode(intoBuffer));
    if (intoBuffer == SFX_OK) Check(code == SFX_OK && written <= 64 && written == produced);
    if (intoBuffer == SFX_E_BUFFER) Check(produced > 64);
    for (size_t at = 64; at < buffer.size(); ++at) Check(buffer[at] == 0xA5);
  }

  // The whole walk onto outputs that take every file, with a question answered Yes then No.
  struct Files {
    int keys = 0;
    int open = 0;
  } files;
  sfx_output output = {};
  output.context = &files;
  output.console = [](void*, unsigned char, int text) { Check(text >= SFX_TEXT_MESSAGE && text <= SFX_TEXT_COMMENT); };
  output.key = [](void* context, unsigned char* key) {
    *key = static_cast<Files*>(context)->keys++ % 2 == 0 ? 'y' : 'n';
    return 1;
  };
  output.exists = [](void*, const char* name) { return name[0] == 'A' ? 1 : 0; };
  output.create = [](void* context, const char*) {
    Check(static_cast<Files*>(context)->open++ == 0);
    return 0;
  };
  output.write = [](void*, const void*, size_t size, size_t* written) {
    *written = size;
    return 0;
  };
  output.finish = [](void* context, int, uint16_t, uint16_t) { Check(static_cast<Files*>(context)->open-- == 1); };
  const int status = sfx_extract_all(archive, &output);
  Check(status == 0 || status == 1 || status == 2 || status == 7);
  Check(files.open == 0);
  sfx_close(archive);
  return 0;
}
