#include "platform/host_dos.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/device_names.h"
#include "platform/host_core.h"
#include "platform/windows/host_console.h"
#include "platform/windows/host_interrupt.h"
#include "platform/windows/host_paths.h"
#include "platform/windows/host_time.h"
#include "platform/windows/wide_text.h"

namespace sfx {

namespace {

constexpr size_t kOwnPathSize = kWidePathSize * 3;  // the own path in code page 437 or UTF-8
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attributes a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

struct FileIdentity {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(HANDLE file, FileIdentity& identity, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return false;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  if (attributes != nullptr) *attributes = information.dwFileAttributes;
  return true;
}

// A copy of a wide string on the process heap, for the paths an output file keeps until it is closed.
wchar_t* CopyOf(const wchar_t* text) {
  const size_t length = std::wcslen(text);
  auto* copy = static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (length + 1) * sizeof(wchar_t)));
  if (copy != nullptr) std::memcpy(copy, text, (length + 1) * sizeof(wchar_t));
  return copy;
}

void Free(wchar_t*& text) {
  if (text != nullptr) HeapFree(GetProcessHeap(), 0, text);
  text = nullptr;
}

bool IsDiskFile(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool openedForReading = false;
  bool stamped = false;
  FILETIME stamp = {};
  // An output file: where it was made, and, when it replaces a file, the path it goes to once it is
  // complete (the new file is written beside the old one).
  wchar_t* writtenPath = nullptr;
  wchar_t* replacedPath = nullptr;

  bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
};

}  // namespace

struct HostDos::State : HostCore, HandleTable<OpenFile> {
  explicit State(const char* commandTail) : HostCore(commandTail) {}

  // 00h 00h for an environment with no strings, the count 0001h, the own path and its NUL.
  uint8_t environment[4 + kOwnPathSize] = {};
  // The own file as Windows names it: opening the own path of the environment opens this, so that
  // a path that code page 437 cannot write still works.
  wchar_t ownPath[kWidePathSize] = {};
  HostConsole console;
  unsigned besideCount = 0;

  const char* OwnDosPath() const { return reinterpret_cast<const char*>(environment + 4); }

  bool IsOpenForReading(const FileIdentity& identity) const {
    for (const OpenFile& file : files) {
      FileIdentity open;
      if (file.handle != INVALID_HANDLE_VALUE && file.openedForReading && IdentityOf(file.handle, open) &&
          open == identity) {
        return true;
      }
    }
    return false;
  }

  DosResult Take(int slot, const OpenFile& file) {
    files[slot] = file;
    return HandleOf(slot);
  }

  // Ends a file: an output file is kept and, when it replaces one, put in its place.
  uint16_t Close(OpenFile& file, bool keep) {
    uint16_t error = 0;
    {
      InterruptBlock block;
      ForgetPartialOutput(file.handle);
    }
    // A discarded file goes by its handle, so that only the file made here goes; by name only when
    // the file system cannot mark it.
    const bool marked = !keep && MarkForDeletion(file.handle);
    if (keep && file.stamped && !SetFileTime(file.handle, nullptr, &file.stamp, &file.stamp)) {
      error = DosErrorFromWindows(GetLastError());
    }
    if (!CloseHandle(file.handle) && error == 0) error = DosErrorFromWindows(GetLastError());
    if (!keep && !marked && file.writtenPath != nullptr) DeleteFileW(file.writtenPath);
    if (keep && file.replacedPath != nullptr &&
        !MoveFileExW(file.writtenPath, file.replacedPath, MOVEFILE_REPLACE_EXISTING)) {
      if (error == 0) error = DosErrorFromWindows(GetLastError());
      DeleteFileW(file.writtenPath);
    }
    Free(file.writtenPath);
    Free(file.replacedPath);
    file = OpenFile{};
    return error;
  }

  void CloseAll() {
    for (OpenFile& file : files) {
      if (file.handle != INVALID_HANDLE_VALUE) Close(file, true);
    }
  }

  void SetOwnPath(const char* hostPath) {
    char* path = reinterpret_cast<char*>(environment + 4);
    if (!Utf8ToWide(hostPath, ownPath, kWidePathSize)) {
      std::strncpy(path, hostPath, kOwnPathSize - 1);
      return;
    }
    // A path that code page 437 cannot write shows '?' for what it lacks: no file name holds one, so
    // the text opens the own file and nothing else.
    WideStringToCp437(ownPath, path, kOwnPathSize);
  }

  // A file of the name beside the one at target, which no member can have: longer than an 8.3
  // name. Made exclusively, with the attributes of the file it replaces.
  HANDLE CreateBeside(const WidePath& target, DWORD attributes, WidePath& beside) {
    for (int attempt = 0; attempt < 16; ++attempt) {
      size_t used = 0;
      for (const wchar_t* at = target.text; *at != 0 && used + 32 < kWidePathSize; ++at) {
        beside.text[used++] = *at;
      }
      wchar_t suffix[32];
      wsprintfW(suffix, L".sfx-%lx-%x.new", GetCurrentProcessId(), besideCount++);
      for (const wchar_t* at = suffix; *at != 0; ++at) beside.text[used++] = *at;
      beside.text[used] = 0;
      HANDLE file = CreateFileW(beside.text, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, (attributes & kKeptAttributes) | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr);
      if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
  }
};

HostDos::HostDos(const char* commandTail, const char* ownPath)
    : state_(new State(commandTail)), core_(state_) {
  PutWord(state_->environment + 2, 1);
  state_->SetOwnPath(ownPath);
  InstallInterruptHandlers();
}

HostDos::~HostDos() {
  state_->CloseAll();
  delete state_;
}

const uint8_t* HostDos::EnvironmentBlock() { return state_->environment; }
void HostDos::CharacterOutput(uint8_t character) { state_->console.Put(character); }
void HostDos::ProgressBarOutput(uint8_t character) { state_->console.PutProgress(character); }
bool HostDos::KeyboardInputWithEcho(uint8_t& key) { return state_->console.ReadKeyWithEcho(key); }

DosResult HostDos::FindFirst(const char* path, uint16_t) {
  // A device is no file: the program then creates the name, which is refused.
  if (IsWindowsDeviceName(path)) return {kDosNoMoreFiles, 0};
  WidePath host;
  if (uint16_t error = ResolveDosPath(path, host)) return {error == kDosFileNotFound ? uint16_t{kDosNoMoreFiles} : error, 0};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(host.text, GetFileExInfoStandard, &data)) {
    uint16_t error = DosErrorFromWindows(GetLastError());
    return {error == kDosFileNotFound ? uint16_t{kDosNoMoreFiles} : error, 0};
  }
  // Directories are not files that the program could replace.
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {kDosNoMoreFiles, 0};

  DosDateTime stamp;
  FileTimeToDosLocal(data.ftLastWriteTime, stamp.date, stamp.time);
  // Read-only, hidden, system, archive.
  FillFindArea(state_->transferArea, static_cast<uint8_t>(data.dwFileAttributes & 0x27), stamp,
               uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow, path);
  return {};
}

DosResult HostDos::Create(const char* path, uint16_t) {
  // Its bytes would go to the screen, a printer or a port instead of into a file.
  if (IsWindowsDeviceName(path)) return {kDosAccessDenied, 0};
  WidePath target;
  if (uint16_t error = ResolveDosPath(path, target)) return {error, 0};
  int slot = state_->FreeSlot();
  if (slot < 0) return {kDosTooManyOpenFiles, 0};
  // The handler waits until the new file is registered for deletion, so that none falls in between.
  InterruptBlock block;
  OpenFile output;
  // What the name holds now, links not followed.
  HANDLE existing = CreateFileW(target.text, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing != INVALID_HANDLE_VALUE) {
    FileIdentity identity;
    DWORD attributes = 0;
    const bool usable = IdentityOf(existing, identity, &attributes) && IsDiskFile(existing) &&
                        !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                        FILE_ATTRIBUTE_READONLY)) &&
                        !state_->IsOpenForReading(identity);
    CloseHandle(existing);
    // A link, a directory, a read-only file, a device and the file being extracted from (which is
    // open for reading) are never written.
    if (!usable) return {kDosAccessDenied, 0};
    static WidePath beside;  // 64 KB, off the stack; the layer serves one thread
    output.handle = state_->CreateBeside(target, attributes, beside);
    if (output.handle != INVALID_HANDLE_VALUE) {
      output.writtenPath = CopyOf(beside.text);
      output.replacedPath = CopyOf(target.text);
    } else {
      // No new file can be made beside it (a directory the user may not write): it is replaced in
      // place, after the same checks on the file actually opened.
      output.handle = CreateFileW(target.text, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (output.handle == INVALID_HANDLE_VALUE) return {DosErrorFromWindows(GetLastError()), 0};
      FileIdentity opened;
      if (!IdentityOf(output.handle, opened) || !(opened == identity) || !SetEndOfFile(output.handle)) {
        CloseHandle(output.handle);
        return {kDosAccessDenied, 0};
      }
    }
  } else {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return {DosErrorFromWindows(error), 0};
    output.handle = CreateFileW(target.text, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that appeared since the look above is not emptied unchecked.
    if (output.handle == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      return {error == ERROR_FILE_EXISTS ? uint16_t{kDosAccessDenied} : DosErrorFromWindows(error), 0};
    }
    output.writtenPath = CopyOf(target.text);
  }
  // A device behind a name that passed every check is not written either.
  if (!IsDiskFile(output.handle)) {
    CloseHandle(output.handle);
    Free(output.writtenPath);
    Free(output.replacedPath);
    return {kDosAccessDenied, 0};
  }
  KeepPartialOutput(output.handle);
  return state_->Take(slot, output);
}

DosResult HostDos::Open(const char* path, uint8_t accessMode) {
  static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  if ((accessMode & 3) == 3) return {kDosInvalidFunction, 0};
  const DWORD access = kAccess[accessMode & 3];
  WidePath host;
  uint16_t error = std::strcmp(path, state_->OwnDosPath()) == 0 ? ResolveWidePath(state_->ownPath, host)
                                                                : ResolveDosPath(path, host);
  if (error != 0) return {error, 0};
  int slot = state_->FreeSlot();
  if (slot < 0) return {kDosTooManyOpenFiles, 0};
  HANDLE handle = CreateFileW(host.text, access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {DosErrorFromWindows(GetLastError()), 0};
  FileIdentity identity;
  DWORD attributes = 0;
  if (!IsDiskFile(handle) || !IdentityOf(handle, identity, &attributes) ||
      (access != GENERIC_READ && (attributes & FILE_ATTRIBUTE_READONLY))) {
    CloseHandle(handle);
    return {kDosAccessDenied, 0};
  }
  OpenFile file;
  file.handle = handle;
  file.openedForReading = access != GENERIC_WRITE;
  return state_->Take(slot, file);
}

DosResult HostDos::Close(DosHandle handle) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  return {state_->Close(*file, true), 0};
}

DosResult HostDos::CloseOutput(DosHandle handle, const char*, bool keep) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  return {state_->Close(*file, keep), 0};
}

DosResult HostDos::Read(DosHandle handle, void* buffer, uint16_t count) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  auto* bytes = static_cast<uint8_t*>(buffer);
  return TransferWhole(count, [&](uint32_t done) -> TransferStep {
    DWORD got = 0;
    if (!ReadFile(file->handle, bytes + done, count - done, &got, nullptr)) {
      return {0, DosErrorFromWindows(GetLastError())};
    }
    return {got, 0};
  });
}

DosResult HostDos::Write(DosHandle handle, const void* buffer, uint16_t count) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  auto* bytes = static_cast<const uint8_t*>(buffer);
  return TransferWhole(count, [&](uint32_t done) -> TransferStep {
    DWORD put = 0;
    if (!WriteFile(file->handle, bytes + done, count - done, &put, nullptr)) {
      // A full disk is a short count, as DOS reports it; the program names it "Disk full".
      const DWORD error = GetLastError();
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return {};
      return {0, DosErrorFromWindows(error)};
    }
    return {put, 0};
  });
}

DosResult HostDos::Delete(const char* path) {
  WidePath host;
  if (uint16_t error = ResolveDosPath(path, host)) return {error, 0};
  // Read-only is checked here, as in Open: not every host refuses it of itself (wine run by root).
  const DWORD attributes = GetFileAttributesW(host.text);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return {kDosAccessDenied, 0};
  if (!DeleteFileW(host.text)) return {DosErrorFromWindows(GetLastError()), 0};
  return {};
}

DosResult HostDos::MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  if (origin > kFromEnd) return {kDosInvalidFunction, 0};
  // CX:DX is added to the origin as an unsigned 32-bit value, modulo 2^32, as DOS adds it.
  LARGE_INTEGER base = {};
  if (origin == kFromCurrent) {
    LARGE_INTEGER none = {};
    if (!SetFilePointerEx(file->handle, none, &base, FILE_CURRENT)) return {DosErrorFromWindows(GetLastError()), 0};
  } else if (origin == kFromEnd && !GetFileSizeEx(file->handle, &base)) {
    return {DosErrorFromWindows(GetLastError()), 0};
  }
  LARGE_INTEGER target;
  target.QuadPart = static_cast<uint32_t>(static_cast<uint32_t>(base.QuadPart) + offset);
  if (!SetFilePointerEx(file->handle, target, nullptr, FILE_BEGIN)) return {DosErrorFromWindows(GetLastError()), 0};
  return {0, static_cast<uint32_t>(target.QuadPart)};
}

DosResult HostDos::SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  FILETIME when;
  if (!DosLocalToFileTime(date, time, when)) return {kDosGeneralFailure, 0};
  file->stamp = when;
  if (!SetFileTime(file->handle, nullptr, &when, &when)) return {DosErrorFromWindows(GetLastError()), 0};
  file->stamped = true;
  return {};
}

const char* HostDos::BytesNamesCannotHold() { return "<>:\"|?*"; }
const char* HostDos::BytesNamesCannotEndIn() { return ". "; }

void HostDos::Terminate(uint8_t exitStatus) {
  state_->CloseAll();
  state_->console.Flush();
  state_->console.HoldTheWindowOpen();
  ExitProcess(exitStatus);
}

}  // namespace sfx
