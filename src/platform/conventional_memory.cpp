#include "platform/conventional_memory.h"

#include <cstdlib>

namespace sfx {

ConventionalMemory::ConventionalMemory(uint16_t firstSegment, uint16_t arenaParagraphs)
    : firstSegment_(firstSegment), arenaParagraphs_(arenaParagraphs), programParagraphs_(arenaParagraphs) {}

ConventionalMemory::~ConventionalMemory() {
  for (int i = 0; i < blockCount_; ++i) std::free(blocks_[i].memory);
}

uint16_t ConventionalMemory::LargestFreeBlock() const {
  uint32_t largest = 0;
  uint32_t gapStart = programParagraphs_;
  for (int i = 0; i <= blockCount_; ++i) {
    uint32_t gapEnd = i < blockCount_ ? blocks_[i].start : arenaParagraphs_;
    if (gapEnd > gapStart && gapEnd - gapStart > largest) largest = gapEnd - gapStart;
    if (i < blockCount_) gapStart = blocks_[i].start + uint32_t{blocks_[i].size};
  }
  return static_cast<uint16_t>(largest);
}

DosResult ConventionalMemory::Allocate(uint16_t paragraphs) {
  uint32_t gapStart = programParagraphs_;
  for (int i = 0; i <= blockCount_ && blockCount_ < kMaxBlocks; ++i) {
    uint32_t gapEnd = i < blockCount_ ? blocks_[i].start : arenaParagraphs_;
    if (gapEnd >= gapStart && gapEnd - gapStart >= paragraphs && paragraphs > 0) {
      // Zeroed, and aligned on a paragraph: the C library aligns every block for the widest scalar,
      // which is 16 bytes on the processors the host builds run on.
      auto* memory = static_cast<uint8_t*>(std::calloc(paragraphs, kParagraph));
      if (memory == nullptr) break;
      for (int j = blockCount_; j > i; --j) blocks_[j] = blocks_[j - 1];
      blocks_[i] = Block{static_cast<uint16_t>(gapStart), paragraphs, memory};
      ++blockCount_;
      return DosResult{0, uint32_t{firstSegment_} + gapStart};
    }
    if (i < blockCount_) gapStart = blocks_[i].start + uint32_t{blocks_[i].size};
  }
  return DosResult{kDosInsufficientMemory, LargestFreeBlock()};
}

DosResult ConventionalMemory::ResizeProgramBlock(uint16_t paragraphs) {
  uint32_t limit = blockCount_ > 0 ? blocks_[0].start : arenaParagraphs_;
  if (paragraphs > limit) return DosResult{kDosInsufficientMemory, limit};
  programParagraphs_ = paragraphs;
  return DosResult{};
}

uint8_t* ConventionalMemory::Address(uint16_t segment) const {
  for (int i = 0; i < blockCount_; ++i) {
    if (uint32_t{firstSegment_} + blocks_[i].start == segment) return blocks_[i].memory;
  }
  return nullptr;
}

}  // namespace sfx
