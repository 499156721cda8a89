#include "platform/host_core.h"

#include <cstring>

#include "platform/device_names.h"

namespace sfx {

HostCore::HostCore(const char* tail) {
  size_t length = std::strlen(tail);
  if (length > kHostCommandTailRoom) length = kHostCommandTailRoom;
  std::memcpy(commandTail, tail, length);
  commandTail[length] = '\r';
}

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void FillFindArea(uint8_t* area, uint8_t attribute, DosDateTime stamp, uint64_t size, const char* path) {
  std::memset(area, 0, kFindAreaSize);
  area[21] = attribute;
  PutWord(area + 22, stamp.time);
  PutWord(area + 24, stamp.date);
  const uint32_t held = size > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(size);
  PutWord(area + 26, static_cast<uint16_t>(held));
  PutWord(area + 28, static_cast<uint16_t>(held >> 16));
  const char* name = LastComponent(path);
  for (int i = 0; i < 12 && name[i] != 0; ++i) {
    char c = name[i];
    area[30 + i] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  }
}

const uint8_t* HostDos::CommandTail() { return core_->commandTail; }
OutputPathAreas HostDos::PathAreas() { return {core_->outputPrefix, core_->outputPath, kHostPathRoom}; }
DosVersion HostDos::GetVersion() { return {5, 0}; }
uint8_t* HostDos::GetDiskTransferAddress() { return core_->transferArea; }
void HostDos::SetDiskTransferAddress(uint8_t* area) { core_->transferArea = area; }
DosResult HostDos::AllocateMemory(uint16_t paragraphs) { return core_->memory.Allocate(paragraphs); }
uint8_t* HostDos::SegmentAddress(uint16_t segment) { return core_->memory.Address(segment); }
DosResult HostDos::ResizeProgramBlock(uint16_t paragraphs) { return core_->memory.ResizeProgramBlock(paragraphs); }

}  // namespace sfx
