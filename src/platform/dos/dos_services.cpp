#include "platform/dos/dos_services.h"

#include "platform/device_names.h"
#include "platform/dos/dos_call.h"
#include "platform/dos/far_pointer.h"
#include "platform/dos/qualified_path.h"

extern "C" char _data_end[];  // the data segment's offset behind its stack and zeroed data, paragraph-aligned (dos.ld)

namespace sfx {

namespace {

constexpr uint16_t kPrefixEnvironmentSegment = 0x2C;
constexpr uint16_t kPrefixCommandTail = 0x81;
constexpr uint16_t kAttributeReadOnly = 0x01;
constexpr uint16_t kAttributeDirectory = 0x10;
constexpr uint16_t kDeviceInformationIsDevice = 0x80;
constexpr DosHandle kStandardInput = 0;
constexpr uint16_t kCurrentDirectorySize = 64;  // what 47h writes at most
constexpr uint16_t kArenaSizeField = 3;  // where a memory block's arena header holds its size in paragraphs
// DOS keeps at most 32 KB of environment strings; the count and the program's path follow them.
constexpr uint32_t kEnvironmentLargest = 32768 + 256;
// The data segment's last paragraph holds no block (dos.ld).
constexpr uint16_t kDataSegmentBlockEnd = 0x0FFF;
constexpr uint16_t kBufferStep = 32;  // paragraphs: buffers are multiples of 512 bytes

DosResult Outcome(const DosRegisters& r) {
  if (r.Carry()) return {r.ax, 0};
  return {0, r.ax};
}

// A call on a path in DS:DX.
DosResult PathCall(uint16_t ax, const char* path, uint16_t cx = 0) {
  const FarPointer name = ToFar(path);
  DosRegisters r;
  r.ax = ax;
  r.cx = cx;
  r.ds = name.segment;
  r.dx = name.offset;
  DosCall(&r);
  return Outcome(r);
}

DosResult HandleCall(uint16_t ax, DosHandle handle) {
  DosRegisters r;
  r.ax = ax;
  r.bx = handle;
  DosCall(&r);
  return Outcome(r);
}

// 4400h: whether handle is a character device rather than a file.
bool IsDevice(DosHandle handle) {
  DosRegisters r;
  r.ax = 0x4400;
  r.bx = handle;
  DosCall(&r);
  return !r.Carry() && (r.dx & kDeviceInformationIsDevice) != 0;
}

// While it lives, DOS looks for Ctrl-C only at console input and output (BREAK OFF), so that the
// Ctrl-C handler never runs halfway through making or putting in place an output file; a Ctrl-C
// typed meanwhile is seen at the next console call.
class ControlBreakDeferred {
 public:
  ControlBreakDeferred() {
    DosRegisters r;
    r.ax = 0x3300;
    DosCall(&r);
    wasOn_ = (r.dx & 0xFF) != 0;
    if (wasOn_) SetChecking(0);
  }
  ~ControlBreakDeferred() {
    if (wasOn_) SetChecking(1);
  }
  ControlBreakDeferred(const ControlBreakDeferred&) = delete;
  ControlBreakDeferred& operator=(const ControlBreakDeferred&) = delete;

 private:
  static void SetChecking(uint8_t on) {
    DosRegisters r;
    r.ax = 0x3301;
    r.dx = on;
    DosCall(&r);
  }
  bool wasOn_ = false;
};

bool SameText(const char* a, const char* b) {
  for (; *a != 0 || *b != 0; ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}

void CopyText(char* to, const char* from, uint16_t size) {
  uint16_t i = 0;
  for (; i + 1 < size && from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
}

uint8_t FarByte(uint16_t segment, uint16_t offset) {
  uint8_t byte = 0;
  CopyFromFar(&byte, segment, offset, 1);
  return byte;
}

uint16_t FarWord(uint16_t segment, uint16_t offset) {
  uint16_t word = 0;
  CopyFromFar(&word, segment, offset, 2);
  return word;
}

// The program's block, in paragraphs from its prefix, that holds everything the data segment had
// from the start.
uint16_t ProgramBlockLeast() {
  return static_cast<uint16_t>(DataSegment() - ProgramSegment() + reinterpret_cast<uintptr_t>(_data_end) / kParagraph);
}

}  // namespace

DosServices::DosServices() {
  DosRegisters r;
  r.ax = 0x3000;
  DosCall(&r);
  version_ = {static_cast<uint8_t>(r.ax & 0xFF), static_cast<uint8_t>(r.ax >> 8)};
  programParagraphs_ = ProgramBlockLeast();

  CopyFromFar(commandTail_, ProgramSegment(), kPrefixCommandTail, kTailSize - 1);
  commandTail_[kTailSize - 1] = '\r';

  // The environment's strings end in two NULs; its memory block tells how far it reaches at most
  // (the arena header, one paragraph below the block, holds its size in paragraphs at offset 3).
  const uint16_t segment = FarWord(ProgramSegment(), kPrefixEnvironmentSegment);
  uint32_t size = uint32_t{FarWord(static_cast<uint16_t>(segment - 1), kArenaSizeField)} * kParagraph;
  if (size > kEnvironmentLargest) size = kEnvironmentLargest;
  for (uint32_t at = 0; at + 4 <= size; ++at) {
    if (FarByte(segment, static_cast<uint16_t>(at)) != 0 || FarByte(segment, static_cast<uint16_t>(at + 1)) != 0) {
      continue;
    }
    CopyFromFar(environment_ + 2, segment, static_cast<uint16_t>(at + 2), 2);
    for (uint16_t i = 0; i + 1 < kPathSize && at + 4 + i < size; ++i) {
      const uint8_t byte = FarByte(segment, static_cast<uint16_t>(at + 4 + i));
      if (byte == 0) break;
      environment_[4 + i] = byte;
    }
    break;
  }
}

const uint8_t* DosServices::CommandTail() { return commandTail_; }

const uint8_t* DosServices::EnvironmentBlock() { return environment_; }

DosVersion DosServices::GetVersion() { return version_; }

void DosServices::CharacterOutput(uint8_t character) {
  DosRegisters r;
  r.ax = 0x0200;
  r.dx = character;
  DosCall(&r);
}

bool DosServices::KeyboardInputWithEcho(uint8_t& key) {
  if (IsDevice(kStandardInput)) {
    DosRegisters r;
    r.ax = 0x0100;
    DosCall(&r);
    key = static_cast<uint8_t>(r.ax & 0xFF);
    return true;
  }
  // Redirected input: 4406h gives AL 0 once the file is used up, where 01h would return whatever it
  // finds. The key is read and echoed as 01h does it under DOS; DOSBox's 01h leaves out the echo
  // of a redirected key.
  DosRegisters status;
  status.ax = 0x4406;
  status.bx = kStandardInput;
  DosCall(&status);
  if (!status.Carry() && (status.ax & 0xFF) == 0) return false;
  if (Read(kStandardInput, &key, 1).value != 1) return false;
  CharacterOutput(key);
  return true;
}

uint8_t* DosServices::GetDiskTransferAddress() {
  DosRegisters r;
  r.ax = 0x2F00;
  DosCall(&r);
  return HeldFar(r.es, r.bx);
}

void DosServices::SetDiskTransferAddress(uint8_t* area) {
  const FarPointer at = FarOf(area);
  DosRegisters r;
  r.ax = 0x1A00;
  r.ds = at.segment;
  r.dx = at.offset;
  DosCall(&r);
}

DosResult DosServices::FindFirst(const char* path, uint16_t attributes) {
  if (IsDosDeviceName(path)) return {kDosNoMoreFiles, 0};
  return PathCall(0x4E00, path, attributes);
}

// The fully qualified name by which DOS knows path, so that two spellings of one file compare equal:
// function 60h from DOS 3 on; under DOS 2 made from the current drive (19h) and directory (47h).
bool DosServices::TrueName(const char* path, char* name) {
  if (version_.major < 3) {
    DosRegisters drive;
    drive.ax = 0x1900;
    DosCall(&drive);
    const char letter = DriveOfPath(path, static_cast<char>('A' + (drive.ax & 0xFF)));
    char directory[kCurrentDirectorySize];
    const FarPointer to = ToFar(directory);
    DosRegisters current;
    current.ax = 0x4700;
    current.dx = static_cast<uint16_t>(letter - 'A' + 1);
    current.ds = to.segment;
    current.si = to.offset;
    DosCall(&current);
    return !current.Carry() && QualifyPath(path, letter, directory, name, kPathSize);
  }
  const FarPointer from = ToFar(path);
  const FarPointer to = ToFar(name);
  DosRegisters r;
  r.ax = 0x6000;
  r.ds = from.segment;
  r.si = from.offset;
  r.es = to.segment;
  r.di = to.offset;
  DosCall(&r);
  return !r.Carry();
}

bool DosServices::IsOpenForReading(const char* path) {
  char name[kPathSize];
  if (!TrueName(path, name)) return false;
  for (const ReadingFile& file : reading_) {
    if (file.handle != kNoHandle && SameText(file.trueName, name)) return true;
  }
  return false;
}

// 5Ah in the directory of path. The directory part is given as "dir\." style so that an empty one, or
// a drive alone, stays the current directory rather than the root.
DosResult DosServices::CreateBeside(const char* path, char* newPath) {
  uint16_t directory = 0;
  uint16_t length = 0;
  for (; path[length] != 0; ++length) {
    if (path[length] == '\\' || path[length] == '/' || path[length] == ':') directory = length + 1;
  }
  // The directory, a backslash if it needs one, and the 13 bytes DOS appends.
  if (directory + 2 + 13 > kPathSize) return {kDosPathNotFound, 0};
  for (uint16_t i = 0; i < directory; ++i) newPath[i] = path[i];
  if (directory == 0 || path[directory - 1] == ':') {
    newPath[directory++] = '.';
    newPath[directory++] = '\\';
  }
  newPath[directory] = 0;
  return PathCall(0x5A00, newPath, 0);
}

DosResult DosServices::Create(const char* path, uint16_t attributes) {
  if (IsDosDeviceName(path) || IsOpenForReading(path)) return {kDosAccessDenied, 0};
  const ControlBreakDeferred deferred;
  output_ = OutputFile{};
  const FarPointer name = ToFar(path);
  DosRegisters existing;
  existing.ax = 0x4300;
  existing.ds = name.segment;
  existing.dx = name.offset;
  DosCall(&existing);
  DosResult made;
  if (!existing.Carry()) {
    // What create itself refuses, it refuses here too, before anything is written beside.
    if ((existing.cx & (kAttributeReadOnly | kAttributeDirectory)) != 0) return {kDosAccessDenied, 0};
    if (version_.major >= 3) {
      made = CreateBeside(path, output_.newPath);
      output_.beside = !made.Failed();
    }
  }
  if (!output_.beside) {
    // A new file, DOS 2, or no room for a file beside: written in place.
    made = PathCall(0x3C00, path, attributes);
    CopyText(output_.newPath, path, kPathSize);
  }
  if (made.Failed()) return made;
  const DosHandle handle = static_cast<DosHandle>(made.value);
  // A device that the name rule does not know must not take a member's bytes either.
  if (IsDevice(handle)) {
    HandleCall(0x3E00, handle);
    if (output_.beside) PathCall(0x4100, output_.newPath);
    output_ = OutputFile{};
    return {kDosAccessDenied, 0};
  }
  output_.handle = handle;
  return made;
}

DosResult DosServices::Open(const char* path, uint8_t accessMode) {
  const DosResult opened = PathCall(static_cast<uint16_t>(0x3D00 | accessMode), path);
  if (opened.Failed() || accessMode != 0) return opened;
  for (ReadingFile& file : reading_) {
    if (file.handle == kNoHandle) {
      if (TrueName(path, file.trueName)) file.handle = static_cast<DosHandle>(opened.value);
      break;
    }
  }
  return opened;
}

DosResult DosServices::Close(DosHandle handle) {
  for (ReadingFile& file : reading_) {
    if (file.handle == handle) file.handle = kNoHandle;
  }
  return HandleCall(0x3E00, handle);
}

DosResult DosServices::Read(DosHandle handle, void* buffer, uint16_t count) {
  const FarPointer to = ToFar(buffer);
  DosRegisters r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = count;
  r.ds = to.segment;
  r.dx = to.offset;
  DosCall(&r);
  return Outcome(r);
}

DosResult DosServices::Write(DosHandle handle, const void* buffer, uint16_t count) {
  const FarPointer from = ToFar(buffer);
  DosRegisters r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.ds = from.segment;
  r.dx = from.offset;
  DosCall(&r);
  return Outcome(r);
}

DosResult DosServices::Delete(const char* path) { return PathCall(0x4100, path); }

DosResult DosServices::MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t distance) {
  DosRegisters r;
  r.ax = static_cast<uint16_t>(0x4200 | origin);
  r.bx = handle;
  r.cx = static_cast<uint16_t>(distance >> 16);
  r.dx = static_cast<uint16_t>(distance);
  DosCall(&r);
  if (r.Carry()) return {r.ax, 0};
  return {0, (uint32_t{r.dx} << 16) | r.ax};
}

DosResult DosServices::SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) {
  DosRegisters r;
  r.ax = 0x5701;
  r.bx = handle;
  r.cx = time;
  r.dx = date;
  DosCall(&r);
  return Outcome(r);
}

DosResult DosServices::CloseOutput(DosHandle handle, const char* path, bool keep) {
  const ControlBreakDeferred deferred;
  const OutputFile output = output_;
  output_ = OutputFile{};
  if (handle != output.handle || !output.beside) return Dos::CloseOutput(handle, path, keep);
  const DosResult closed = Close(handle);
  if (!keep || closed.Failed()) {
    Delete(output.newPath);
    return closed;
  }
  // Rename (56h) does not replace a file, so the old one goes first. Between the two calls only the
  // new file exists, under the name DOS made up for it: a crash or a reset there leaves it under that
  // name. DOS has no call that closes this window.
  const DosResult removed = Delete(path);
  if (removed.Failed() && removed.error != kDosFileNotFound) {
    Delete(output.newPath);
    return removed;
  }
  const FarPointer from = ToFar(output.newPath);
  const FarPointer to = ToFar(path);
  DosRegisters r;
  r.ax = 0x5600;
  r.ds = from.segment;
  r.dx = from.offset;
  r.es = to.segment;
  r.di = to.offset;
  DosCall(&r);
  return Outcome(r);
}

DosResult DosServices::AllocateMemory(uint16_t paragraphs) {
  const uint32_t wanted = uint32_t{programParagraphs_} + paragraphs;
  DosRegisters r;
  r.ax = 0x4A00;
  r.bx = wanted > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(wanted);
  r.es = ProgramSegment();
  DosCall(&r);
  if (r.Carry() || wanted > 0xFFFF) {
    // BX: the most the block can hold (as asked, had DOS granted all it can address). Some DOS
    // versions grow the block that far when they refuse, so it is put back to its size.
    const uint16_t most = r.bx;
    ResizeProgramBlock(programParagraphs_);
    return {kDosInsufficientMemory, most > programParagraphs_ ? static_cast<uint16_t>(most - programParagraphs_) : 0u};
  }
  const uint16_t block = static_cast<uint16_t>(ProgramSegment() + programParagraphs_);
  programParagraphs_ = static_cast<uint16_t>(wanted);
  return {0, block};
}

uint8_t* DosServices::SegmentAddress(uint16_t segment) { return ToNear(segment, 0); }

uint16_t DosServices::BufferCapParagraphs(uint16_t share) {
  const uint16_t used = static_cast<uint16_t>(programParagraphs_ - (DataSegment() - ProgramSegment()));
  const uint16_t room = used < kDataSegmentBlockEnd ? static_cast<uint16_t>(kDataSegmentBlockEnd - used) : 0;
  return static_cast<uint16_t>(room / share / kBufferStep * kBufferStep);
}

DosResult DosServices::ResizeProgramBlock(uint16_t paragraphs) {
  const uint16_t least = ProgramBlockLeast();
  const uint16_t size = paragraphs > least ? paragraphs : least;
  DosRegisters r;
  r.ax = 0x4A00;
  r.bx = size;
  r.es = ProgramSegment();
  DosCall(&r);
  if (!r.Carry()) programParagraphs_ = size;
  return Outcome(r);
}

void DosServices::Terminate(uint8_t exitStatus) {
  DosRegisters r;
  r.ax = static_cast<uint16_t>(0x4C00 | exitStatus);
  DosCall(&r);
  __builtin_unreachable();
}

void DosServices::EndOnControlBreak() {
  const OutputFile output = output_;
  output_ = OutputFile{};
  if (output.handle != kNoHandle) {
    Close(output.handle);
    Delete(output.newPath);
  }
  Terminate(1);
}

}  // namespace sfx
