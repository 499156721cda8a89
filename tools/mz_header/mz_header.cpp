#include "mz_header/mz_header.h"

namespace sfx {

namespace {

constexpr uint32_t kPage = 512;
constexpr uint32_t kParagraphBytes = 16;
// DOS loads a program into conventional memory, which ends at 640 KB.
constexpr uint32_t kLargestLoad = 640 * 1024;

void PutWord(std::array<uint8_t, kMzHeaderSize>& header, size_t at, uint32_t value) {
  header[at] = static_cast<uint8_t>(value);
  header[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::optional<MzLayout> ParseMzLayout(std::span<const uint8_t> bytes) {
  if (bytes.size() != 8) return std::nullopt;
  return MzLayout{Word(bytes, 0), Word(bytes, 2), Word(bytes, 4), Word(bytes, 6)};
}

std::optional<std::array<uint8_t, kMzHeaderSize>> MakeMzHeader(uint32_t imageSize, const MzLayout& layout) {
  const uint32_t fileSize = kMzHeaderSize + imageSize;
  if (imageSize == 0 || fileSize + uint32_t{layout.extraParagraphs} * kParagraphBytes > kLargestLoad) {
    return std::nullopt;
  }
  std::array<uint8_t, kMzHeaderSize> header{};
  header[0] = 'M';
  header[1] = 'Z';
  PutWord(header, 2, fileSize % kPage);                  // bytes in the last page, 0 for a full one
  PutWord(header, 4, (fileSize + kPage - 1) / kPage);    // pages in the file, the last one included
  PutWord(header, 6, 0);                                 // relocations
  PutWord(header, 8, kMzHeaderSize / kParagraphBytes);   // header size in paragraphs
  PutWord(header, 10, layout.extraParagraphs);           // least memory beyond the image
  PutWord(header, 12, 0xFFFF);                           // most: all there is
  PutWord(header, 14, layout.stackSegment);              // SS, from the load segment
  PutWord(header, 16, layout.stackTop);                  // SP
  PutWord(header, 18, 0);                                // checksum, not checked by DOS
  PutWord(header, 20, layout.entry);                     // IP
  PutWord(header, 22, 0);                                // CS, from the load segment
  PutWord(header, 24, 28);                               // relocation table offset: behind the fields
  PutWord(header, 26, 0);                                // overlay number: the main program
  return header;
}

}  // namespace sfx
