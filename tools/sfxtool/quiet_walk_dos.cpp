#include "quiet_walk_dos.h"

#include <algorithm>
#include <cstring>

#include "run/ext_record_header.h"

namespace sfx {
namespace {

constexpr const char* kExpanding = "Expanding ";
constexpr const char* kFinished = "Finished. \r\n";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

QuietWalkDos::~QuietWalkDos() { Flush(); }

void QuietWalkDos::CharacterOutput(uint8_t character) { Hold(character, false); }

void QuietWalkDos::ProgressBarOutput(uint8_t character) { Hold(character, true); }

void QuietWalkDos::Hold(uint8_t character, bool fromBar) {
  if (commentText_) return;
  line_.push_back(static_cast<char>(character));
  fromBar_.push_back(fromBar);
  if (character != '\n' || fromBar) return;
  bool expanded = line_.starts_with(kExpanding) && EndsWith(line_, kFinished);
  // A line with nothing on it ends an empty comment, whose header alone was read.
  bool empty = line_ == "\r\n" && !lineBegun_;
  if (expanded || empty) {
    line_.clear();
    fromBar_.clear();
  } else {
    PassOn();
  }
  lineBegun_ = false;
}

bool QuietWalkDos::KeyboardInputWithEcho(uint8_t& key) {
  commentText_ = false;
  if (!line_.empty()) lineBegun_ = true;
  Flush();
  return ForwardingDos::KeyboardInputWithEcho(key);
}

DosResult QuietWalkDos::Open(const char* path, uint8_t accessMode) {
  commentText_ = false;
  DosResult opened = ForwardingDos::Open(path, accessMode);
  if (!opened.Failed() && recordHandle_ == kNoHandle) {
    recordHandle_ = static_cast<DosHandle>(opened.value);
  }
  return opened;
}

DosResult QuietWalkDos::Read(DosHandle handle, void* buffer, uint16_t count) {
  DosResult read = ForwardingDos::Read(handle, buffer, count);
  if (handle != recordHandle_) return read;
  if (commentLeft_ != 0) {
    // The text of the comment; a failed read ends it, so that its report is seen.
    commentText_ = !read.Failed();
    commentLeft_ = read.Failed() || read.value == 0 ? 0 : commentLeft_ - std::min(commentLeft_, read.value);
    return read;
  }
  commentText_ = false;
  if (read.Failed() || count != kExtRecordHeaderSize || read.value != count) return read;
  ExtRecordHeader header;
  std::memcpy(header.bytes, buffer, sizeof header.bytes);
  if (header.marker() == kRecordMarker && header.type() == kRecordTypeComment) {
    commentLeft_ = header.length();
  }
  return read;
}

void QuietWalkDos::Flush() { PassOn(); }

void QuietWalkDos::PassOn() {
  for (size_t i = 0; i < line_.size(); ++i) {
    const uint8_t character = static_cast<uint8_t>(line_[i]);
    if (fromBar_[i]) {
      ForwardingDos::ProgressBarOutput(character);
    } else {
      ForwardingDos::CharacterOutput(character);
    }
  }
  line_.clear();
  fromBar_.clear();
}

}  // namespace sfx
