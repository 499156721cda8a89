#include "member_walk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "extract/expand_member.h"
#include "pack/member_header.h"
#include "platform/memory/memory_dos.h"
#include "run/ext_record_header.h"
#include "run/member_header.h"
#include "run/stub_fields.h"
#include "startup/stub_main.h"

namespace sfx {
namespace {

// Where the walk finds its own file: a path no member's output name can take, since the walk drops
// every directory part of a stored name.
constexpr const char* kOwnPath = "C:\\SFX\\ARCHIVE";
constexpr size_t kNone = SIZE_MAX;
constexpr uint8_t kRunMethod = 3;
constexpr const char* kBadHeaderLine = "Warning!  Encountered bad archive header!";

class WalkSink final : public MemoryDosSink {
 public:
  WalkSink(const WalkPlan& plan, std::vector<MemberOutcome>& outcomes)
      : plan_(plan), outcomes_(outcomes), expanded_(plan.wanted) {
    // Method 3 carries its run from one member to the next: a wanted method-3 member is expanded
    // behind every method-3 member before it, as in a whole run.
    bool runLater = false;
    for (size_t i = plan.methods.size(); i-- > 0;) {
      if (plan.methods[i] != kRunMethod) continue;
      if (runLater) expanded_[i] = true;
      runLater = runLater || plan.wanted[i];
    }
  }

  // The walk read a header at offset (on its second handle, which walks the members); it is a
  // member's once the walk goes on to the member.
  void HeaderReadAt(uint64_t offset, const std::array<uint8_t, kMemberHeaderSize>& header) {
    auto found = plan_.memberAt.find(offset);
    current_ = found == plan_.memberAt.end() ? kNone : found->second;
    headerOffset_ = offset;
    pending_ = WalkListing::Member{offset, header, std::nullopt};
  }
  // The walk moved on from the header it read: to its packed data, or on with its scan.
  void MemberFollows() {
    if (!pending_ || pending_->header[1] == kEndMethod) return;
    lastMemberOffset_ = pending_->offset;
    listing_.members.push_back(std::move(*pending_));
    pending_.reset();
  }
  void HeaderPassedOver() { pending_.reset(); }
  // The console bytes that follow are a comment's: the archive's when no member header is read
  // yet, else that member's; the walk ends each with CR LF.
  void CommentText(bool comment) {
    if (comment == commentOn_) return;
    commentOn_ = comment;
    if (comment) return;
    if (comment_.ends_with("\r\n")) comment_.resize(comment_.size() - 2);
    (pending_ ? pending_->comment : listing_.comment) = std::move(comment_);
    comment_.clear();
  }
  void RecordReadAt(uint64_t offset) { recordOffset_ = offset; }
  void ReadOnWalk(bool walkHandle) { lastReadOnWalk_ = walkHandle; }
  void BytesRead(uint32_t count) {
    bytesRead_ += count;
    if (plan_.callbacks.progress == nullptr) return;
    plan_.callbacks.progress(plan_.callbacks.context, bytesRead_, plan_.file.size() - plan_.archiveOffset);
  }

  // A bad header with no header behind it: where it stands tells whether the file ends inside
  // the last member or right behind it.
  void Finish() {
    CommentText(false);
    if (!pendingBadHeader_) return;
    if (badHeaderOffset_ > plan_.file.size() && lastMemberOffset_) {
      Damage(SFX_DAMAGE_CUT_SHORT, *lastMemberOffset_, 0);
    } else if (badHeaderOffset_ == plan_.file.size()) {
      Damage(SFX_DAMAGE_NO_END_MARKER, badHeaderOffset_, 0);
    } else {
      Damage(SFX_DAMAGE_NOTHING_BEHIND, badHeaderOffset_, 0);
    }
  }

  WalkListing TakeListing() { return std::move(listing_); }

  void Console(uint8_t character, bool) override {
    if (commentOn_) comment_ += static_cast<char>(character);
    switch (character) {
      case '\r':
        cursor_ = 0;
        break;
      case '\n':
        EndLine();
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

  bool Key(uint8_t& key) override {
    key = 'n';
    return true;
  }

  // A member not expanded stands as if its file existed, and the question is answered No.
  bool OutputExists(const char*) override { return current_ == kNone || !expanded_[current_]; }

  uint16_t CreateOutput(const char* path) override {
    writeRefused_ = false;
    name_ = path;
    if (size_t cut = name_.find_last_of(":\\/"); cut != std::string::npos) name_.erase(0, cut + 1);
    return 0;
  }

  uint16_t WriteOutput(const uint8_t* bytes, uint16_t count, uint16_t& written) override {
    written = count;
    if (!plan_.wanted[current_] || plan_.write(current_, bytes, count)) return 0;
    writeRefused_ = true;
    return kDosWriteFault;
  }

  void EndOutput(bool keep) override {
    MemberOutcome& outcome = outcomes_[current_];
    if (keep) {
      outcome = {SFX_OK, ""};
      return;
    }
    outcome.code = writeRefused_ ? SFX_E_WRITE : SFX_E_DAMAGED;
    // The member's line: "Expanding NAME " and the message written over the bar.
    std::string prefix = "Expanding " + name_ + " ";
    outcome.message = lastLine_.starts_with(prefix) ? lastLine_.substr(prefix.size()) : lastLine_;
    while (!outcome.message.empty() && outcome.message.back() == ' ') outcome.message.pop_back();
  }

 private:
  void Damage(int type, uint64_t offset, uint64_t skipped) {
    listing_.damage.push_back({type, offset, skipped});
    if (plan_.callbacks.damage != nullptr) plan_.callbacks.damage(plan_.callbacks.context, type, offset, skipped);
  }

  void EndLine() {
    lastLine_ = line_;
    line_.clear();
    cursor_ = 0;
    bool damage = false;
    if (lastLine_ == kBadHeaderLine) {
      damage = true;
      if (lastReadOnWalk_) {
        pendingBadHeader_ = true;
        badHeaderOffset_ = headerOffset_;
      } else {
        Damage(SFX_DAMAGE_RECORDS, recordOffset_, 0);
      }
    } else if (pendingBadHeader_ && lastLine_.starts_with("Skipped ")) {
      damage = true;
      pendingBadHeader_ = false;
      Damage(SFX_DAMAGE_BAD_HEADER, badHeaderOffset_, std::strtoull(lastLine_.c_str() + 8, nullptr, 10));
    }
    // The lines of a member passed over (its question answered No) are not the caller's; the
    // damage met on the way is.
    if (!damage && current_ != kNone && !expanded_[current_]) return;
    if (!damage && current_ != kNone && outcomes_[current_].code == SFX_E_NOT_EXPANDED) {
      outcomes_[current_].message = lastLine_;
    }
    if (plan_.callbacks.message != nullptr) plan_.callbacks.message(plan_.callbacks.context, lastLine_.c_str());
  }

  const WalkPlan& plan_;
  std::vector<MemberOutcome>& outcomes_;
  std::vector<bool> expanded_;  // per member: the walk expands it
  size_t current_ = kNone;
  uint64_t headerOffset_ = 0;
  uint64_t recordOffset_ = 0;
  bool lastReadOnWalk_ = false;
  bool pendingBadHeader_ = false;
  uint64_t badHeaderOffset_ = 0;
  bool writeRefused_ = false;
  uint64_t bytesRead_ = 0;
  WalkListing listing_;
  std::optional<WalkListing::Member> pending_;  // the header read last, not yet a member's
  std::optional<uint64_t> lastMemberOffset_;
  bool commentOn_ = false;
  std::string comment_;
  std::string name_;
  std::string line_;
  size_t cursor_ = 0;
  std::string lastLine_;
};

// Tells the sink which header the walk reads: the second handle on the own file walks the
// members, each header read whole after a move to it, or after its 1Ah byte when the walk scans
// past damage; a move from where it stands takes the walk on to the member, a move to a place
// goes on with the scan. The first handle reads the records behind the end marker, and the reads
// that follow a comment record's header bring that comment's text.
class WalkDos final : public MemoryDos {
 public:
  WalkDos(std::span<const uint8_t> file, WalkSink& sink) : MemoryDos(file, kOwnPath, sink), sink_(sink) {}

  DosResult Open(const char* path, uint8_t accessMode) override {
    DosResult opened = MemoryDos::Open(path, accessMode);
    if (!opened.Failed() && ++opens_ == 2) walkHandle_ = static_cast<DosHandle>(opened.value);
    if (!opened.Failed() && opens_ == 1) recordHandle_ = static_cast<DosHandle>(opened.value);
    return opened;
  }

  DosResult MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) override {
    if (handle == walkHandle_ && origin == kFromStart) {
      moved_ = true;
      sink_.HeaderPassedOver();
    }
    if (handle == walkHandle_ && origin == kFromCurrent) sink_.MemberFollows();
    return MemoryDos::MoveFilePointer(handle, origin, offset);
  }

  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override {
    const uint32_t position = Position(handle);
    if (handle == recordHandle_ && count == kExtRecordHeaderSize && commentLeft_ == 0) sink_.RecordReadAt(position);
    DosResult read = MemoryDos::Read(handle, buffer, count);
    sink_.ReadOnWalk(handle == walkHandle_);
    if (!read.Failed()) sink_.BytesRead(read.value);
    const uint32_t taken = read.Failed() ? 0 : read.value;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (handle == walkHandle_) {
      std::array<uint8_t, kMemberHeaderSize> header = {};
      if (moved_ && count == kMemberHeaderSize) {
        std::memcpy(header.data(), bytes, taken);
        sink_.HeaderReadAt(position, header);
      } else if (afterMarker_ && count == kHeaderBytesAfterMarker) {
        header[0] = kHeaderMarker;
        std::memcpy(header.data() + 1, bytes, taken);
        sink_.HeaderReadAt(position - 1, header);
      }
      moved_ = false;
      afterMarker_ = count == 1 && taken == 1 && bytes[0] == kHeaderMarker;
    } else if (handle == recordHandle_) {
      FollowRecords(bytes, count, taken);
    }
    return read;
  }

 private:
  void FollowRecords(const uint8_t* bytes, uint16_t count, uint32_t taken) {
    if (commentLeft_ != 0) {
      sink_.CommentText(true);
      commentLeft_ = taken == 0 ? 0 : commentLeft_ - std::min(commentLeft_, taken);
      return;
    }
    sink_.CommentText(false);
    if (count != kExtRecordHeaderSize || taken != count) return;
    ExtRecordHeader header;
    std::memcpy(header.bytes, bytes, sizeof header.bytes);
    if (header.marker() == kRecordMarker && header.type() == kRecordTypeComment) commentLeft_ = header.length();
  }

  WalkSink& sink_;
  int opens_ = 0;
  DosHandle walkHandle_ = kNoHandle;
  DosHandle recordHandle_ = kNoHandle;
  bool moved_ = false;
  bool afterMarker_ = false;
  uint32_t commentLeft_ = 0;  // bytes of the comment whose header was read last, still to come
};

// Hands the walk's console, questions and files to the caller's output.
class OutputSink final : public MemoryDosSink {
 public:
  OutputSink(const sfx_output& output, const sfx_callbacks& callbacks, uint64_t archiveSize)
      : output_(output), callbacks_(callbacks), archiveSize_(archiveSize) {}

  void CommentText(bool comment) { commentText_ = comment; }
  void BytesRead(uint32_t count) {
    bytesRead_ += count;
    if (callbacks_.progress != nullptr) callbacks_.progress(callbacks_.context, bytesRead_, archiveSize_);
  }

  void Console(uint8_t character, bool fromBar) override {
    const int text = commentText_ ? SFX_TEXT_COMMENT : fromBar ? SFX_TEXT_BAR : SFX_TEXT_MESSAGE;
    output_.console(output_.context, character, text);
  }
  bool Key(uint8_t& key) override {
    commentText_ = false;
    unsigned char given = 0;
    if (output_.key(output_.context, &given) == 0) return false;
    key = given;
    return true;
  }
  bool OutputExists(const char* path) override { return output_.exists(output_.context, path) != 0; }
  uint16_t CreateOutput(const char* path) override {
    return static_cast<uint16_t>(output_.create(output_.context, path));
  }
  uint16_t WriteOutput(const uint8_t* bytes, uint16_t count, uint16_t& written) override {
    size_t taken = 0;
    const int code = output_.write(output_.context, bytes, count, &taken);
    written = static_cast<uint16_t>(taken < count ? taken : count);
    return static_cast<uint16_t>(code);
  }
  void OutputDateTime(uint16_t date, uint16_t time) override {
    date_ = date;
    time_ = time;
  }
  void EndOutput(bool keep) override { output_.finish(output_.context, keep ? 1 : 0, date_, time_); }

 private:
  const sfx_output& output_;
  const sfx_callbacks& callbacks_;
  uint64_t archiveSize_;
  uint64_t bytesRead_ = 0;
  bool commentText_ = false;
  uint16_t date_ = 0;
  uint16_t time_ = 0;
};

// Tells the sink which console bytes are a comment's: the walk's first handle on its own file reads
// the extended records once the members are counted, and the reads that follow a comment record's
// header bring that comment's text, which the walk prints and ends with CR LF.
class OutputDos final : public MemoryDos {
 public:
  OutputDos(std::span<const uint8_t> file, OutputSink& sink, const MemoryDosSettings& settings)
      : MemoryDos(file, kOwnPath, sink, settings), sink_(sink) {}

  DosResult Open(const char* path, uint8_t accessMode) override {
    sink_.CommentText(false);
    DosResult opened = MemoryDos::Open(path, accessMode);
    if (!opened.Failed() && recordHandle_ == kNoHandle) recordHandle_ = static_cast<DosHandle>(opened.value);
    return opened;
  }

  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override {
    DosResult read = MemoryDos::Read(handle, buffer, count);
    if (!read.Failed()) sink_.BytesRead(read.value);
    if (handle != recordHandle_) return read;
    if (commentLeft_ != 0) {
      sink_.CommentText(true);
      commentLeft_ = read.value == 0 ? 0 : commentLeft_ - std::min(commentLeft_, read.value);
      return read;
    }
    sink_.CommentText(false);
    if (count != kExtRecordHeaderSize || read.value != count) return read;
    ExtRecordHeader header;
    std::memcpy(header.bytes, buffer, sizeof header.bytes);
    if (header.marker() == kRecordMarker && header.type() == kRecordTypeComment) commentLeft_ = header.length();
    return read;
  }

 private:
  OutputSink& sink_;
  DosHandle recordHandle_ = kNoHandle;
  uint32_t commentLeft_ = 0;  // bytes of the comment whose header was read last, still to come
};

}  // namespace

uint8_t WalkToOutput(std::span<const uint8_t> file, uint32_t archiveOffset, const sfx_output& output,
                     const sfx_callbacks& callbacks) {
  OutputSink sink(output, callbacks, file.size() - archiveOffset);
  MemoryDosSettings settings;
  settings.commandTail = output.overwrite ? "/W" : "";
  settings.bytesNamesCannotHold = output.cannot_hold ? output.cannot_hold : "";
  settings.bytesNamesCannotEndIn = output.cannot_end_in ? output.cannot_end_in : "";
  OutputDos dos(file, sink, settings);
  StubFields fields;
  fields.archiveOffset = archiveOffset;
  return StubMain(dos, fields);
}

std::vector<MemberOutcome> WalkMembers(const WalkPlan& plan) {
  std::vector<MemberOutcome> outcomes(plan.methods.size());
  WalkSink sink(plan, outcomes);
  WalkDos dos(plan.file, sink);
  StubFields fields;
  fields.archiveOffset = plan.archiveOffset;
  const uint8_t status = StubMain(dos, fields);
  sink.Finish();
  for (size_t i = 0; i < outcomes.size(); ++i) {
    MemberOutcome& outcome = outcomes[i];
    if (outcome.code != SFX_E_NOT_EXPANDED) continue;
    if (!IsSupportedMethod(plan.methods[i])) {
      outcome.code = SFX_E_METHOD;
    } else if (status == 2) {
      outcome.code = SFX_E_NO_MEMORY;
    }
  }
  return outcomes;
}

WalkListing ListMembers(std::span<const uint8_t> file, uint32_t archiveOffset) {
  WalkPlan plan;
  plan.file = file;
  plan.archiveOffset = archiveOffset;
  std::vector<MemberOutcome> outcomes;
  WalkSink sink(plan, outcomes);
  WalkDos dos(file, sink);
  StubFields fields;
  fields.archiveOffset = archiveOffset;
  StubMain(dos, fields);
  sink.Finish();
  return sink.TakeListing();
}

}  // namespace sfx
