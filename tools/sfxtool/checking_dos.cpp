#include "checking_dos.h"


namespace sfx {
namespace {

// No handle of the host's: the host hands out small numbers.
constexpr DosHandle kSinkHandle = 0xFFF0;

std::string LastComponent(const char* path) {
  const char* name = path;
  for (const char* at = path; *at != 0; ++at) {
    if (*at == '\\' || *at == '/' || *at == ':') name = at + 1;
  }
  return name;
}

}  // namespace

std::vector<CheckedMember> CheckingDos::Members() const { return members_; }

void CheckingDos::CharacterOutput(uint8_t character) {
  switch (character) {
    case '\r':
      cursor_ = 0;
      break;
    case '\n':
      lastLine_ = line_;
      line_.clear();
      cursor_ = 0;
      break;
    case 0x08:
      if (cursor_ > 0) --cursor_;
      break;
    default:
      if (cursor_ < line_.size()) {
        line_[cursor_] = static_cast<char>(character);
      } else {
        line_ += static_cast<char>(character);
      }
      ++cursor_;
  }
}

DosResult CheckingDos::FindFirst(const char*, uint16_t) { return {kDosNoMoreFiles, 0}; }

DosResult CheckingDos::Create(const char* path, uint16_t) {
  CheckedMember member;
  member.name = LastComponent(path);
  members_.push_back(std::move(member));
  outputOpen_ = true;
  return {0, kSinkHandle};
}

DosResult CheckingDos::Close(DosHandle handle) {
  if (handle != kSinkHandle) return ForwardingDos::Close(handle);
  if (!outputOpen_) return {kDosInvalidHandle, 0};
  outputOpen_ = false;
  return {};
}

DosResult CheckingDos::Write(DosHandle handle, const void* buffer, uint16_t count) {
  if (handle != kSinkHandle) return ForwardingDos::Write(handle, buffer, count);
  members_.back().bytesWritten += count;
  return {0, count};
}

DosResult CheckingDos::Delete(const char* path) {
  if (members_.empty() || LastComponent(path) != members_.back().name) return {kDosFileNotFound, 0};
  CheckedMember& member = members_.back();
  member.failed = true;
  // The walk's line for the member: "Expanding NAME " and the message written over the bar.
  std::string prefix = "Expanding " + member.name + " ";
  member.reason = lastLine_.starts_with(prefix) ? lastLine_.substr(prefix.size()) : lastLine_;
  while (!member.reason.empty() && member.reason.back() == ' ') member.reason.pop_back();
  return {};
}

DosResult CheckingDos::SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) {
  if (handle != kSinkHandle) return ForwardingDos::SetFileDateTime(handle, date, time);
  return {};
}

}  // namespace sfx
