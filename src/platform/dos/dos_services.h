// The DOS services as the program calls them, each one the INT 21h function itself: DOS's error codes
// pass through unchanged. Beyond the bare calls this layer refuses names that DOS would open as a
// device, refuses to create over the program's own file, and replaces an existing file only once its
// replacement is complete.
#pragma once

#include "platform/dos.h"

namespace sfx {

class DosServices final : public Dos {
 public:
  // Takes copies of what the core reads outside the data segment: the command tail, and of the
  // environment block only the count word and the program's own path, behind two NULs as the block
  // has them where its strings end.
  DosServices();

  const uint8_t* CommandTail() override;
  const uint8_t* EnvironmentBlock() override;
  OutputPathAreas PathAreas() override { return {outputPrefix_, outputPath_, kDosPathRoom}; }
  DosVersion GetVersion() override;
  void CharacterOutput(uint8_t character) override;
  // Redirected input that is used up gives no key.
  bool KeyboardInputWithEcho(uint8_t& key) override;
  // The DOS address of the area, which the core only hands back: the area is the program
  // segment prefix's, outside the data segment, until the program sets one of its own.
  uint8_t* GetDiskTransferAddress() override;
  void SetDiskTransferAddress(uint8_t* area) override;
  // A device name is not found.
  DosResult FindFirst(const char* path, uint16_t attributes) override;
  // Refuses a device name, the program's own file and a handle that turns out to be a device with
  // access denied. Under DOS 3 and later an existing file is not touched: the new one is written
  // beside it under a name DOS makes up, and CloseOutput puts it in place.
  DosResult Create(const char* path, uint16_t attributes) override;
  DosResult Open(const char* path, uint8_t accessMode) override;
  DosResult Close(DosHandle handle) override;
  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override;
  DosResult Write(DosHandle handle, const void* buffer, uint16_t count) override;
  DosResult Delete(const char* path) override;
  DosResult MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) override;
  DosResult SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) override;
  DosResult CloseOutput(DosHandle handle, const char* path, bool keep) override;
  // Every block lies in the data segment, at the end of the program's own block, which grows with
  // 4Ah to take it: 48h could place it below the program or in upper memory. The free memory is what
  // the program's block could still grow by.
  DosResult AllocateMemory(uint16_t paragraphs) override;
  uint8_t* SegmentAddress(uint16_t segment) override;
  // The room the data segment has left above the blocks, divided by share.
  uint16_t BufferCapParagraphs(uint16_t share) override;
  // Never below the program's code, data, stack and zeroed data, whatever is asked.
  DosResult ResizeProgramBlock(uint16_t paragraphs) override;
  [[noreturn]] void Terminate(uint8_t exitStatus) override;

  // Ctrl-C: the output file being written is removed (a file it was to replace stays), then the
  // program ends with exit status 1.
  [[noreturn]] void EndOnControlBreak();

 private:
  static constexpr uint16_t kPathSize = 128;
  static constexpr uint16_t kTailSize = 128;  // 81h to the prefix's end, and a carriage return
  static constexpr int kReadingFiles = 4;

  struct OutputFile {
    DosHandle handle = kNoHandle;
    bool beside = false;       // written under newPath, beside the file it replaces
    char newPath[kPathSize] = {};
  };
  struct ReadingFile {
    DosHandle handle = kNoHandle;
    char trueName[kPathSize] = {};
  };

  bool TrueName(const char* path, char* name);
  bool IsOpenForReading(const char* path);
  DosResult CreateBeside(const char* path, char* newPath);

  DosVersion version_;
  OutputFile output_;
  ReadingFile reading_[kReadingFiles];
  uint8_t commandTail_[kTailSize] = {};
  // Two NULs, the count word, the path and its NUL.
  uint8_t environment_[4 + kPathSize] = {};
  uint16_t programParagraphs_ = 0;  // the program's block as this layer last sized it
  uint8_t outputPrefix_[kDosPathRoom] = {};
  uint8_t outputPath_[kDosPathRoom] = {};
};

}  // namespace sfx
