// A model of conventional memory counted in paragraphs, as DOS's memory arena keeps it: the program's
// own block first, then whatever the program allocates, first fit. Real host memory stands behind
// every allocated block. Both the host layer and the fake use it, so the buffer sizing above them sees
// the same arithmetic as under DOS.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace sfx {

class ConventionalMemory {
 public:
  // arenaParagraphs: the whole arena, all of it held by the program's block at start.
  ConventionalMemory(uint16_t firstSegment, uint16_t arenaParagraphs);
  ~ConventionalMemory();
  ConventionalMemory(const ConventionalMemory&) = delete;
  ConventionalMemory& operator=(const ConventionalMemory&) = delete;

  DosResult Allocate(uint16_t paragraphs);
  DosResult ResizeProgramBlock(uint16_t paragraphs);
  uint8_t* Address(uint16_t segment) const;
  uint16_t LargestFreeBlock() const;

 private:
  struct Block {
    uint16_t start = 0;  // paragraphs from the arena's start
    uint16_t size = 0;
    uint8_t* memory = nullptr;
  };
  static constexpr int kMaxBlocks = 16;

  uint16_t firstSegment_;
  uint16_t arenaParagraphs_;
  uint16_t programParagraphs_;
  Block blocks_[kMaxBlocks];  // sorted by start
  int blockCount_ = 0;
};

}  // namespace sfx
