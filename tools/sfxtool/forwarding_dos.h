// A DOS layer that hands every call on to another one, for the tool's layers that change a few
// services of the host's and keep the rest.
#pragma once

#include "platform/dos.h"

namespace sfx {

class ForwardingDos : public Dos {
 public:
  explicit ForwardingDos(Dos& inner) : inner_(inner) {}

  const uint8_t* CommandTail() override { return inner_.CommandTail(); }
  const uint8_t* EnvironmentBlock() override { return inner_.EnvironmentBlock(); }
  OutputPathAreas PathAreas() override { return inner_.PathAreas(); }
  DosVersion GetVersion() override { return inner_.GetVersion(); }
  void CharacterOutput(uint8_t character) override { inner_.CharacterOutput(character); }
  void ProgressBarOutput(uint8_t character) override { inner_.ProgressBarOutput(character); }
  bool KeyboardInputWithEcho(uint8_t& key) override { return inner_.KeyboardInputWithEcho(key); }
  uint8_t* GetDiskTransferAddress() override { return inner_.GetDiskTransferAddress(); }
  void SetDiskTransferAddress(uint8_t* area) override { inner_.SetDiskTransferAddress(area); }
  DosResult FindFirst(const char* path, uint16_t attributes) override {
    return inner_.FindFirst(path, attributes);
  }
  DosResult Create(const char* path, uint16_t attributes) override {
    return inner_.Create(path, attributes);
  }
  DosResult Open(const char* path, uint8_t accessMode) override {
    return inner_.Open(path, accessMode);
  }
  DosResult Close(DosHandle handle) override { return inner_.Close(handle); }
  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override {
    return inner_.Read(handle, buffer, count);
  }
  DosResult Write(DosHandle handle, const void* buffer, uint16_t count) override {
    return inner_.Write(handle, buffer, count);
  }
  DosResult Delete(const char* path) override { return inner_.Delete(path); }
  DosResult CloseOutput(DosHandle handle, const char* path, bool keep) override {
    return inner_.CloseOutput(handle, path, keep);
  }
  DosResult MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) override {
    return inner_.MoveFilePointer(handle, origin, offset);
  }
  DosResult SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) override {
    return inner_.SetFileDateTime(handle, date, time);
  }
  DosResult AllocateMemory(uint16_t paragraphs) override {
    return inner_.AllocateMemory(paragraphs);
  }
  uint8_t* SegmentAddress(uint16_t segment) override { return inner_.SegmentAddress(segment); }
  DosResult ResizeProgramBlock(uint16_t paragraphs) override {
    return inner_.ResizeProgramBlock(paragraphs);
  }
  void Terminate(uint8_t exitStatus) override { inner_.Terminate(exitStatus); }

 private:
  Dos& inner_;
};

}  // namespace sfx
