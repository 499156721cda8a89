// The two fields a stub file carries for the program to read at run time, found by the tag in front
// of them: 16 bytes "sfxstub-fields" NUL 01h, then ArchiveOffset (unsigned 32-bit little-endian) and
// SelfName (13 bytes, NUL-terminated, NUL-padded). The tag appears exactly once in a stub file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sfx {

inline constexpr std::array<uint8_t, 16> kStubFieldsTag = {'s', 'f', 'x', 's', 't', 'u', 'b', '-',
                                                           'f', 'i', 'e', 'l', 'd', 's', 0, 1};
inline constexpr size_t kSelfNameSize = 13;
inline constexpr size_t kStubFieldsSize = kStubFieldsTag.size() + 4 + kSelfNameSize;

// The offset of the tag, when it occurs exactly once.
std::optional<size_t> FindStubFields(std::span<const uint8_t> image);

// Writes both fields behind the tag at tagOffset; selfName must be at most 12 bytes.
void SetStubFields(std::span<uint8_t> image, size_t tagOffset, uint32_t archiveOffset,
                   const std::string& selfName);

uint32_t ReadArchiveOffset(std::span<const uint8_t> image, size_t tagOffset);
std::string ReadSelfName(std::span<const uint8_t> image, size_t tagOffset);

}  // namespace sfx
