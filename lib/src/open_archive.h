// What the openers of files share with the rest of the interface, which knows nothing of files: a
// handle is made from bytes, whoever read them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sfx.h"

namespace sfx {

inline constexpr uint64_t kLargestArchiveFile = UINT32_MAX;  // a DOS file's size is 32-bit

// A new handle over the bytes that read fills in (it returns an sfx_error code), made as the
// openers promise.
int OpenArchive(sfx_archive** result, const std::function<int(std::vector<uint8_t>&)>& read);

// Expands member index to write, as sfx_member_extract does.
int ExtractArchiveMember(sfx_archive* archive, size_t index, const std::function<bool(const uint8_t*, size_t)>& write);

}  // namespace sfx
