// The DOS services over memory, for running the walk inside another program: the own file is the
// caller's bytes, opened under the path the environment block offers; whatever the walk writes,
// asks or creates goes to the caller's sink. No file of the system is touched and no state is
// shared between instances, so each may run on a thread of its own.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "platform/conventional_memory.h"
#include "platform/dos.h"

namespace sfx {

// What becomes of the walk's console, its questions and its output files. One output is open at a
// time, as the walk creates them.
class MemoryDosSink {
 public:
  virtual ~MemoryDosSink() = default;
  // fromBar: a cell or backspace of the progress bar rather than text.
  virtual void Console(uint8_t character, bool fromBar) = 0;
  // A key for a question, shown as the sink's console shows a typed key; false when there is no
  // answer to give.
  virtual bool Key(uint8_t& key) = 0;
  // Whether a file of that name stands already (the walk then asks before replacing it).
  virtual bool OutputExists(const char* path) = 0;
  // 0 when the file was made, else the DOS error code the create fails with.
  virtual uint16_t CreateOutput(const char* path) = 0;
  // 0 with the bytes taken in written (fewer than count: the disk is full), else the DOS error code
  // the write fails with.
  virtual uint16_t WriteOutput(const uint8_t* bytes, uint16_t count, uint16_t& written) = 0;
  // The stored date and time the walk gives the file before it ends it.
  virtual void OutputDateTime(uint16_t date, uint16_t time) {}
  // Kept, the file stands; else the walk discarded it (its expansion failed).
  virtual void EndOutput(bool keep) = 0;
};

// What a caller sets of the walk's run: its command tail (as "/W") and what names cannot hold.
struct MemoryDosSettings {
  const char* commandTail = "";
  const char* bytesNamesCannotHold = "";
  const char* bytesNamesCannotEndIn = "";
};

class MemoryDos : public Dos {
 public:
  // ownPath: the path under which the environment block offers the own file and Open takes it.
  MemoryDos(std::span<const uint8_t> ownFile, const char* ownPath, MemoryDosSink& sink,
            const MemoryDosSettings& settings = {});

  const uint8_t* CommandTail() override { return reinterpret_cast<const uint8_t*>(commandTail_.c_str()); }
  const char* BytesNamesCannotHold() override { return cannotHold_.c_str(); }
  const char* BytesNamesCannotEndIn() override { return cannotEndIn_.c_str(); }
  const uint8_t* EnvironmentBlock() override { return reinterpret_cast<const uint8_t*>(environment_.data()); }
  OutputPathAreas PathAreas() override { return {prefix_, path_, kDosPathRoom}; }
  DosVersion GetVersion() override { return {5, 0}; }
  void CharacterOutput(uint8_t character) override { sink_.Console(character, false); }
  void ProgressBarOutput(uint8_t character) override { sink_.Console(character, true); }
  bool KeyboardInputWithEcho(uint8_t& key) override { return sink_.Key(key); }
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
  DosResult AllocateMemory(uint16_t paragraphs) override { return memory_.Allocate(paragraphs); }
  uint8_t* SegmentAddress(uint16_t segment) override { return memory_.Address(segment); }
  DosResult ResizeProgramBlock(uint16_t paragraphs) override { return memory_.ResizeProgramBlock(paragraphs); }
  void Terminate(uint8_t exitStatus) override { exitStatus_ = exitStatus; }

 protected:
  // The position of an open handle on the own file, for a layer above that watches the walk.
  uint32_t Position(DosHandle handle) const;

 private:
  std::span<const uint8_t> ownFile_;
  std::string ownPath_;
  MemoryDosSink& sink_;
  std::string environment_;
  std::string commandTail_;
  std::string cannotHold_;
  std::string cannotEndIn_;
  uint8_t prefix_[kDosPathRoom] = {};
  uint8_t path_[kDosPathRoom] = {};
  uint8_t* transferArea_ = nullptr;
  ConventionalMemory memory_;
  std::map<DosHandle, uint32_t> positions_;  // the open handles on the own file
  DosHandle nextHandle_ = 5;
  bool outputOpen_ = false;
  uint8_t exitStatus_ = 0;
};

}  // namespace sfx
