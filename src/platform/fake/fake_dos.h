// DOS in memory, for tests: files and directories, scripted keys, a chosen version and free memory,
// and read errors, write errors and short writes injected at chosen places. Paths are matched as DOS
// matches them: drive dropped, '\' and '/' as separators, '.' and '..' followed, case ignored. It keeps
// the rules every layer keeps (tests/platform/dos_contract_test.cpp), DOS's device names and its
// default table of 20 handles (15 files beside the standard handles) included.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "decoders/method_table.h"
#include "platform/conventional_memory.h"
#include "platform/dos.h"

namespace sfx {

class FakeDos final : public Dos {
 public:
  FakeDos();

  void SetCommandTail(const std::string& tail);  // the carriage return is added
  void SetOwnPath(const std::string& path);      // placed behind the environment strings
  void SetVersion(uint8_t major, uint8_t minor) { version_ = {major, minor}; }
  // The room of the output prefix and path: DOS's 80 bytes unless a test gives a host's.
  void SetPathRoom(uint16_t room) {
    outputPrefix_.assign(room, 0);
    outputPath_.assign(room, 0);
  }
  // The whole arena of conventional memory the program may use, its own block included.
  void SetArenaParagraphs(uint16_t paragraphs);
  // An arena that leaves this many paragraphs free once the program block is shrunk to 1024 and the
  // WorkArea is taken.
  void SetFreeAfterWorkArea(uint16_t paragraphs) {
    SetArenaParagraphs(1024 + kWorkAreaParagraphs + paragraphs);
  }
  // The blocks share this many paragraphs, as under DOS they share what the data segment leaves:
  // each buffer is capped at the room left divided by its share. Unset, the host's cap holds.
  void SetBlockRoom(uint16_t paragraphs) { blockRoom_ = paragraphs; }
  void PressKeys(const std::string& keys);
  // The bytes this DOS's names cannot hold and cannot end in, as a host's layer may refuse them.
  void SetNameRules(std::string cannotHold, std::string cannotEndIn) {
    cannotHold_ = std::move(cannotHold);
    cannotEndIn_ = std::move(cannotEndIn);
  }

  void AddFile(const std::string& path, std::vector<uint8_t> bytes, bool readOnly = false,
               uint16_t date = 0, uint16_t time = 0);
  void AddDirectory(const std::string& path);
  bool Exists(const std::string& path) const;
  std::vector<uint8_t> FileBytes(const std::string& path) const;
  uint16_t FileDate(const std::string& path) const;
  uint16_t FileTime(const std::string& path) const;
  std::vector<std::string> FileNames() const;       // normalised, sorted
  std::vector<std::string> DirectoryNames() const;  // normalised, sorted

  // Reads through handle (kNoHandle: any) that start at offset `from` of the file or later fail.
  void FailReads(const std::string& path, uint32_t from, uint16_t code, DosHandle handle = kNoHandle);
  // Writes that reach offset `from` fail with code.
  void FailWrites(const std::string& path, uint32_t from, uint16_t code);
  // The disk fills up: writes stop at offset `limit`, reporting fewer bytes written.
  void LimitFileSize(const std::string& path, uint32_t limit);
  void FailCreate(const std::string& path, uint16_t code);

  // Creates, closes and deletes in order, each with the length of the console output at that point.
  // An output discarded by CloseOutput is a close and a delete of its path, whether or not it was to
  // replace a file: the file it was to replace is then left as it was.
  struct FileEvent {
    enum Kind : uint8_t { kCreate, kClose, kDelete } kind;
    std::string path;
    size_t consoleAt;
  };
  const std::vector<FileEvent>& FileEvents() const { return events_; }

  // The count of every write to a file, in order.
  std::vector<uint16_t> WriteCounts(const std::string& path) const;

  const std::string& Console() const { return console_; }
  // The progress bar left out of the console, as a host leaves it out of a file.
  void LeaveOutProgressBar() { progressBarShown_ = false; }
  std::optional<uint8_t> ExitCode() const { return exitCode_; }
  int OpenHandles() const { return static_cast<int>(handles_.size()); }

  const uint8_t* CommandTail() override;
  const uint8_t* EnvironmentBlock() override;
  OutputPathAreas PathAreas() override {
    return {outputPrefix_.data(), outputPath_.data(), static_cast<uint16_t>(outputPrefix_.size())};
  }
  DosVersion GetVersion() override { return version_; }
  void CharacterOutput(uint8_t character) override { console_.push_back(static_cast<char>(character)); }
  void ProgressBarOutput(uint8_t character) override {
    if (progressBarShown_) CharacterOutput(character);
  }
  bool KeyboardInputWithEcho(uint8_t& key) override;
  uint8_t* GetDiskTransferAddress() override { return transferArea_; }
  void SetDiskTransferAddress(uint8_t* area) override { transferArea_ = area; }
  DosResult FindFirst(const char* path, uint16_t attributes) override;
  DosResult Create(const char* path, uint16_t attributes) override;
  DosResult Open(const char* path, uint8_t accessMode) override;
  DosResult Close(DosHandle handle) override;
  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override;
  DosResult Write(DosHandle handle, const void* buffer, uint16_t count) override;
  DosResult Delete(const char* path) override;
  DosResult CloseOutput(DosHandle handle, const char* path, bool keep) override;
  DosResult MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) override;
  DosResult SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) override;
  DosResult AllocateMemory(uint16_t paragraphs) override;
  uint8_t* SegmentAddress(uint16_t segment) override { return memory_->Address(segment); }
  DosResult ResizeProgramBlock(uint16_t paragraphs) override { return memory_->ResizeProgramBlock(paragraphs); }
  uint16_t BufferCapParagraphs(uint16_t share) override;
  void Terminate(uint8_t exitStatus) override { exitCode_ = exitStatus; }
  const char* BytesNamesCannotHold() override { return cannotHold_.c_str(); }
  const char* BytesNamesCannotEndIn() override { return cannotEndIn_.c_str(); }

  static std::string Normalise(const std::string& path);

 private:
  struct File {
    std::vector<uint8_t> bytes;
    bool readOnly = false;
    uint16_t date = 0;
    uint16_t time = 0;
  };
  struct OpenFile {
    std::string path;
    uint32_t position = 0;
    bool output = false;  // made by Create
    bool readable = true;
    bool writable = false;
    // Where the bytes go when Create found a file of that path: a new file beside it, which takes its
    // place when it is closed, as the host's layer does it.
    std::string replacement;
    const std::string& Bytes() const { return replacement.empty() ? path : replacement; }
  };
  struct Fault {
    std::string path;
    uint32_t from = 0;
    uint16_t code = 0;
    DosHandle handle = kNoHandle;
  };

  DosResult CheckParent(const std::string& path) const;
  // kNoHandle when the table is full.
  DosHandle NewHandle();

  std::string commandTail_;
  std::string cannotHold_;
  std::string cannotEndIn_;
  std::vector<uint8_t> environment_;
  std::vector<uint8_t> outputPrefix_ = std::vector<uint8_t>(kDosPathRoom);
  std::vector<uint8_t> outputPath_ = std::vector<uint8_t>(kDosPathRoom);
  DosVersion version_{5, 0};
  std::unique_ptr<ConventionalMemory> memory_;
  std::optional<uint16_t> blockRoom_;
  std::deque<uint8_t> keys_;
  std::string console_;
  bool progressBarShown_ = true;
  std::optional<uint8_t> exitCode_;
  uint8_t defaultTransferArea_[128] = {};  // DOS's default area, at 80h of the prefix
  uint8_t* transferArea_ = defaultTransferArea_;
  std::map<std::string, File> files_;
  std::set<std::string> directories_;
  std::map<DosHandle, OpenFile> handles_;
  std::vector<Fault> readFaults_;
  std::vector<Fault> writeFaults_;
  std::map<std::string, uint32_t> sizeLimits_;
  std::map<std::string, uint16_t> createFaults_;
  std::vector<FileEvent> events_;
  std::map<std::string, std::vector<uint16_t>> writeCounts_;
};

}  // namespace sfx
