#include "platform/memory/memory_dos.h"

#include <cstring>

namespace sfx {
namespace {

constexpr uint16_t kFirstSegment = 0x0100;
constexpr uint16_t kArenaParagraphs = 40960 - kFirstSegment;  // 640 KB
// Far from the own file's handles, which count up from 5.
constexpr DosHandle kOutputHandle = 0xFFF0;

// DOS matches names without regard to case.
bool SamePath(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != 0 && i < b.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return a[i] == 0 && i == b.size();
}

}  // namespace

MemoryDos::MemoryDos(std::span<const uint8_t> ownFile, const char* ownPath, MemoryDosSink& sink,
                     const MemoryDosSettings& settings)
    : ownFile_(ownFile),
      ownPath_(ownPath),
      sink_(sink),
      commandTail_(std::string(settings.commandTail) + "\r"),
      cannotHold_(settings.bytesNamesCannotHold),
      cannotEndIn_(settings.bytesNamesCannotEndIn),
      memory_(kFirstSegment, kArenaParagraphs) {
  // No variables: the two NULs that end the strings, the word before the program's path, the path.
  environment_.assign("\0\0\1\0", 4);
  environment_ += ownPath_;
  environment_.push_back('\0');
}

DosResult MemoryDos::FindFirst(const char* path, uint16_t) {
  if (SamePath(path, ownPath_) || sink_.OutputExists(path)) {
    if (transferArea_ != nullptr) std::memset(transferArea_, 0, kFindAreaSize);
    return {};
  }
  return {kDosFileNotFound, 0};
}

DosResult MemoryDos::Create(const char* path, uint16_t) {
  if (outputOpen_) return {kDosTooManyOpenFiles, 0};
  if (SamePath(path, ownPath_)) return {kDosAccessDenied, 0};
  if (uint16_t refused = sink_.CreateOutput(path)) return {refused, 0};
  outputOpen_ = true;
  return {0, kOutputHandle};
}

DosResult MemoryDos::Open(const char* path, uint8_t) {
  if (!SamePath(path, ownPath_)) return {kDosFileNotFound, 0};
  if (nextHandle_ == kOutputHandle) return {kDosTooManyOpenFiles, 0};
  DosHandle handle = nextHandle_++;
  positions_[handle] = 0;
  return {0, handle};
}

DosResult MemoryDos::Close(DosHandle handle) {
  if (handle == kOutputHandle && outputOpen_) {
    outputOpen_ = false;
    sink_.EndOutput(true);
    return {};
  }
  return positions_.erase(handle) == 1 ? DosResult{} : DosResult{kDosInvalidHandle, 0};
}

DosResult MemoryDos::CloseOutput(DosHandle handle, const char*, bool keep) {
  if (handle != kOutputHandle || !outputOpen_) return {kDosInvalidHandle, 0};
  outputOpen_ = false;
  sink_.EndOutput(keep);
  return {};
}

DosResult MemoryDos::Read(DosHandle handle, void* buffer, uint16_t count) {
  auto open = positions_.find(handle);
  if (open == positions_.end()) return {kDosInvalidHandle, 0};
  uint32_t& position = open->second;
  if (position >= ownFile_.size()) return {0, 0};
  const size_t left = ownFile_.size() - position;
  const uint16_t taken = left < count ? static_cast<uint16_t>(left) : count;
  std::memcpy(buffer, ownFile_.data() + position, taken);
  position += taken;
  return {0, taken};
}

DosResult MemoryDos::Write(DosHandle handle, const void* buffer, uint16_t count) {
  if (handle != kOutputHandle || !outputOpen_) {
    return {positions_.contains(handle) ? uint16_t{kDosAccessDenied} : uint16_t{kDosInvalidHandle}, 0};
  }
  uint16_t written = 0;
  if (uint16_t refused = sink_.WriteOutput(static_cast<const uint8_t*>(buffer), count, written)) return {refused, 0};
  return {0, written};
}

DosResult MemoryDos::Delete(const char* path) {
  // Only the output the walk just discarded could be deleted, and it is gone already.
  return {SamePath(path, ownPath_) ? uint16_t{kDosAccessDenied} : uint16_t{kDosFileNotFound}, 0};
}

DosResult MemoryDos::MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) {
  auto open = positions_.find(handle);
  if (open == positions_.end()) return {kDosInvalidHandle, 0};
  uint32_t base = 0;
  if (origin == kFromCurrent) base = open->second;
  if (origin == kFromEnd) base = static_cast<uint32_t>(ownFile_.size());
  open->second = base + offset;
  return {0, open->second};
}

DosResult MemoryDos::SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) {
  if (handle == kOutputHandle && outputOpen_) {
    sink_.OutputDateTime(date, time);
    return {};
  }
  return positions_.contains(handle) ? DosResult{} : DosResult{kDosInvalidHandle, 0};
}

uint32_t MemoryDos::Position(DosHandle handle) const {
  auto open = positions_.find(handle);
  return open == positions_.end() ? 0 : open->second;
}

}  // namespace sfx
