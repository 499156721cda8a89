// What the Linux and Windows layers keep alike beside the calls of their systems: the command tail,
// the output path areas, the disk transfer area, conventional memory as DOS 5 leaves it, the table of
// open files behind DOS handles and the find area's fields. Each layer's state derives from HostCore;
// the services that need nothing else are HostDos's own, defined once (host_core.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/conventional_memory.h"
#include "platform/dos.h"
#include "platform/dos_date_time.h"
#include "platform/host_dos.h"

namespace sfx {

struct HostCore {
  // Conventional memory as a DOS 5 machine leaves it: the program loaded at segment 1000h and free
  // memory up to the 640 KB line at A000h. After the program has shrunk its block to 1024 paragraphs
  // and taken the decoder's WorkArea, both buffers reach their largest size.
  static constexpr uint16_t kFirstSegment = 0x1000;
  static constexpr uint16_t kArenaParagraphs = 0xA000 - kFirstSegment;
  static constexpr size_t kTransferAreaSize = 128;  // DOS's default area at 80h of the prefix

  // commandTail: at most kHostCommandTailRoom bytes are kept; the carriage return is added.
  explicit HostCore(const char* commandTail);

  uint8_t commandTail[kHostCommandTailRoom + 1] = {};
  uint8_t outputPrefix[kHostPathRoom] = {};
  uint8_t outputPath[kHostPathRoom] = {};
  uint8_t defaultTransferArea[kTransferAreaSize] = {};
  uint8_t* transferArea = defaultTransferArea;
  ConventionalMemory memory{kFirstSegment, kArenaParagraphs};
};

// The files a host layer has open, behind handles from 5 up (0 to 4 are DOS's standard handles).
// OpenFile tells with IsOpen() whether its entry is taken.
template <typename OpenFile>
struct HandleTable {
  static constexpr DosHandle kFirstHandle = 5;
  static constexpr int kMaxOpenFiles = 32;

  OpenFile files[kMaxOpenFiles];

  OpenFile* Find(DosHandle handle) {
    int index = handle - kFirstHandle;
    if (handle < kFirstHandle || index >= kMaxOpenFiles || !files[index].IsOpen()) return nullptr;
    return &files[index];
  }
  // -1 when every entry is taken.
  int FreeSlot() const {
    for (int i = 0; i < kMaxOpenFiles; ++i) {
      if (!files[i].IsOpen()) return i;
    }
    return -1;
  }
  static DosResult HandleOf(int slot) { return DosResult{0, static_cast<uint32_t>(kFirstHandle + slot)}; }
};

// One host call of a read or a write: the bytes it moved, or a DOS error. A call that moves nothing
// ends the transfer: the file has ended, or the disk is full.
struct TransferStep {
  uint32_t moved = 0;
  uint16_t error = 0;
};

// DOS moves the whole count unless the file ends or the disk fills; a host call may move less (from a
// pipe, say), so calls are made until the count is done. An error after some bytes is a short count.
template <typename Step>
DosResult TransferWhole(uint16_t count, Step step) {
  uint32_t done = 0;
  while (done < count) {
    const TransferStep result = step(done);
    if (result.error != 0) {
      if (done > 0) break;
      return {result.error, 0};
    }
    if (result.moved == 0) break;
    done += result.moved;
  }
  return {0, done};
}

void PutWord(uint8_t* at, uint16_t value);

// The find area of a file found under path: the attribute byte, the date and time, the size (held to
// 32 bits) and the name as the program asked for it, upper case as DOS reports names.
void FillFindArea(uint8_t* area, uint8_t attribute, DosDateTime stamp, uint64_t size, const char* path);

}  // namespace sfx
