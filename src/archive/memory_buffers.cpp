#include "archive/memory_buffers.h"

#include "console/exit_status.h"
#include "console/print.h"
#include "decoders/method_table.h"

namespace sfx {

void ReportNoMemory(RunContext& run) {
  PrintLine(run, "Insufficient Memory");
  RaiseExitStatus(run, kStatusNoMemory);
}

bool AllocateWorkArea(RunContext& run) {
  DosResult block = run.dos.AllocateMemory(kWorkAreaParagraphs);
  if (block.Failed()) {
    ReportNoMemory(run);
    return false;
  }
  run.workArea = run.dos.SegmentAddress(static_cast<uint16_t>(block.value));
  return true;
}

uint16_t AllocateBuffer(RunContext& run, uint16_t divisor, uint8_t*& buffer) {
  // A request that cannot be met answers the size of the largest free block.
  const uint16_t largest = static_cast<uint16_t>(run.dos.AllocateMemory(0xFFFF).value);
  uint16_t paragraphs = largest / divisor;
  if (paragraphs < kDosReserveParagraphs) {
    ReportNoMemory(run);
    return 0;
  }
  paragraphs -= kDosReserveParagraphs;
  paragraphs &= ~uint16_t{31};
  if (paragraphs < kMinBufferParagraphs) {
    ReportNoMemory(run);
    return 0;
  }
  // The cap comes after the failures, so that they stay where the free memory puts them.
  const uint16_t cap = run.dos.BufferCapParagraphs(divisor);
  if (paragraphs > cap) paragraphs = cap;
  buffer = run.dos.SegmentAddress(static_cast<uint16_t>(run.dos.AllocateMemory(paragraphs).value));
  return static_cast<uint16_t>(paragraphs * kParagraph);
}

}  // namespace sfx
