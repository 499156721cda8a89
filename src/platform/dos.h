// The services of DOS that the program calls on, named and shaped as the INT 21h functions they stand
// for: 16-bit handles, DOS error codes, sizes in paragraphs. Everything above this layer is written in
// these terms; the host implementation maps them onto the real system, the fake onto memory.
#pragma once

#include <cstdint>

namespace sfx {

using DosHandle = uint16_t;
inline constexpr DosHandle kNoHandle = 0xFFFF;

// DOS error codes used by the layer. Host failures without a DOS equivalent map to kDosGeneralFailure,
// which the error table shows as "Disk Error".
enum DosErrorCode : uint16_t {
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInsufficientMemory = 8,
  kDosInvalidDrive = 15,
  kDosNoMoreFiles = 18,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
};

// The outcome of a call: error 0 stands for a clear carry flag; otherwise error holds the DOS code.
// value is the handle, byte count, file position or segment the call returns on success.
struct DosResult {
  uint16_t error = 0;
  uint32_t value = 0;
  bool Failed() const { return error != 0; }
};

struct DosVersion {
  uint8_t major = 0;
  uint8_t minor = 0;
};

// Origins of the move-file-pointer call (42h, AL).
enum SeekOrigin : uint8_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

inline constexpr uint16_t kParagraph = 16;
inline constexpr uint16_t kMaxBufferParagraphs = 4064;  // 65024 bytes
inline constexpr uint16_t kFindAreaSize = 43;

// The room DOS gives a path the program builds, its NUL included: a DOS path is at most 80 bytes.
inline constexpr uint16_t kDosPathRoom = 80;

// Where the program builds its output prefix (the directory from the command tail) and each output
// path (prefix and name): two areas of `room` bytes each, the NUL included. A longer path than fits
// is refused, never cut.
struct OutputPathAreas {
  uint8_t* prefix = nullptr;
  uint8_t* path = nullptr;
  uint16_t room = 0;
};

class Dos {
 public:
  virtual ~Dos() = default;

  // Program segment prefix: the command tail at 81h, ended by a carriage return (0Dh).
  virtual const uint8_t* CommandTail() = 0;
  // The environment block whose segment is held at 2Ch of the prefix: NUL-terminated strings, an
  // empty string, a 16-bit count and then, under DOS 3 and later, the program's own path.
  virtual const uint8_t* EnvironmentBlock() = 0;

  // kDosPathRoom under DOS; a host layer whose paths are longer gives more.
  virtual OutputPathAreas PathAreas() = 0;

  virtual DosVersion GetVersion() = 0;                                  // 30h
  virtual void CharacterOutput(uint8_t character) = 0;                  // 02h
  // The progress bar's cells and backspaces, which only make sense on a screen: character output,
  // unless a layer knows that nobody watches the line (output to a file or a pipe) and leaves them out.
  virtual void ProgressBarOutput(uint8_t character) { CharacterOutput(character); }
  // 01h. False when the keyboard can give no more keys (redirected input at its end).
  virtual bool KeyboardInputWithEcho(uint8_t& key) = 0;

  // 2Fh. What only SetDiskTransferAddress takes back: a layer may give DOS's own address of an area
  // that the program cannot reach.
  virtual uint8_t* GetDiskTransferAddress() = 0;
  virtual void SetDiskTransferAddress(uint8_t* area) = 0;               // 1Ah
  // 4Eh: fills kFindAreaSize bytes at the disk transfer address on success.
  virtual DosResult FindFirst(const char* path, uint16_t attributes) = 0;

  virtual DosResult Create(const char* path, uint16_t attributes) = 0;  // 3Ch, value: handle
  virtual DosResult Open(const char* path, uint8_t accessMode) = 0;     // 3Dh, value: handle
  virtual DosResult Close(DosHandle handle) = 0;                        // 3Eh
  virtual DosResult Read(DosHandle handle, void* buffer, uint16_t count) = 0;         // 3Fh
  virtual DosResult Write(DosHandle handle, const void* buffer, uint16_t count) = 0;  // 40h
  virtual DosResult Delete(const char* path) = 0;                       // 41h
  // 42h, value: the new position from the start of the file. The offset is CX:DX, 32 bits: the new
  // position is the origin plus the offset modulo 2^32, so FFFFFFFFh from the current position moves
  // back one byte, and a position past the end of the file is taken (a read there gives 0 bytes).
  virtual DosResult MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) = 0;
  virtual DosResult SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) = 0;  // 5701h

  // Ends an output file that Create made under path: kept, it stands under that path; discarded, it
  // is gone. DOS itself has only close and delete, which is what this does unless a layer can do
  // better: a layer that writes a replacement beside the file it replaces puts it in place only when
  // it is kept, so that a failed or interrupted member leaves the old file as it was.
  virtual DosResult CloseOutput(DosHandle handle, const char* path, bool keep) {
    DosResult closed = Close(handle);
    if (keep) return closed;
    return Delete(path);
  }

  // The printable bytes that a file name of this system cannot hold, and those it cannot end in (a
  // name it would alter, as Windows drops trailing dots and spaces). DOS takes every byte that the
  // name checks leave; the name checks make these '_' too and say so.
  virtual const char* BytesNamesCannotHold() { return ""; }
  virtual const char* BytesNamesCannotEndIn() { return ""; }

  // 48h, value: the segment of the new block. On failure the error is kDosInsufficientMemory and
  // value holds the size of the largest free block in paragraphs.
  virtual DosResult AllocateMemory(uint16_t paragraphs) = 0;
  // The memory behind a block that AllocateMemory returned; a block is addressed from offset 0.
  virtual uint8_t* SegmentAddress(uint16_t segment) = 0;
  // 4Ah on the program's own block (the one that begins with the program segment prefix).
  virtual DosResult ResizeProgramBlock(uint16_t paragraphs) = 0;
  // The most paragraphs the next buffer may take, a multiple of 32. A layer whose blocks must all lie
  // in one 64 KB segment gives the room left there divided by share: the input buffer takes half of
  // what the WorkArea leaves (share 2), the output buffer the rest (share 1). Elsewhere a buffer may
  // fill a segment less 512 bytes, as its 16-bit size allows.
  virtual uint16_t BufferCapParagraphs([[maybe_unused]] uint16_t share) { return kMaxBufferParagraphs; }

  // 4Ch. The host ends the process here; the fake records the code and returns.
  virtual void Terminate(uint8_t exitStatus) = 0;
};

}  // namespace sfx
