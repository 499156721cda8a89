#include "platform/host_dos.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/dos_date_time.h"
#include "platform/host_core.h"
#include "platform/linux/host_console.h"
#include "platform/linux/host_interrupt.h"
#include "platform/linux/host_padded_write.h"
#include "platform/linux/host_paths.h"

namespace sfx {

namespace {

struct OpenFile {
  int descriptor = -1;
  bool openedForReading = false;
  // The file pointer is kept here and handed to each read and write, so that a move costs no call
  // of the host; a file that has none of its own (a pipe) is read and written where it stands.
  uint32_t position = 0;
  bool stamped = false;
  timespec stamp[2] = {};  // access and modification time for futimens, applied at Close
  // An output file that Create made: the host path it stands under once kept, and, when it replaces
  // a file, the new file beside that one that is written until then.
  bool output = false;
  char path[PATH_MAX] = {};
  char replacement[PATH_MAX] = {};
  // An output file's length as the program sees it, and the host file's size, which the zeros
  // behind large writes take further until TrimPadding cuts the file back.
  uint64_t length = 0;
  uint64_t hostSize = 0;

  bool IsOpen() const { return descriptor >= 0; }
};

// Done before anything reads the file or asks for its size.
uint16_t TrimPadding(OpenFile& file) {
  if (file.hostSize <= file.length) return 0;
  if (ftruncate(file.descriptor, static_cast<off_t>(file.length)) != 0) return DosErrorFromErrno(errno);
  file.hostSize = file.length;
  return 0;
}

// The new file that stands in for one being replaced: in the same directory, so that one rename puts
// it in place, under a name that no member can have (longer than 8.3, starting with a dot).
bool ReplacementPath(const HostPath& target, unsigned serial, char* out) {
  int length = std::snprintf(out, PATH_MAX, "%.*s.sfxstub-%d-%u", static_cast<int>(target.nameStart),
                             target.text, static_cast<int>(getpid()), serial);
  return length > 0 && length < PATH_MAX;
}

// Deletes path if it still names the file open as descriptor: never a file someone put there since.
bool DeleteIfSameFile(const char* path, int descriptor) {
  struct stat open;
  struct stat named;
  return fstat(descriptor, &open) == 0 && lstat(path, &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino && unlink(path) == 0;
}

bool IsReadOnly(const struct stat& status) { return (status.st_mode & 0222) == 0; }

// The DOS date and time of a host time, in local time as DOS keeps it.
DosDateTime ToDosDateTime(time_t when) {
  tm local = {};
  localtime_r(&when, &local);
  return DosDateTimeOf({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec});
}

}  // namespace

struct HostDos::State : HostCore, HandleTable<OpenFile> {
  explicit State(const char* commandTail) : HostCore(commandTail) {}

  // 00h 00h for an environment with no strings, the count 0001h, the own path and its NUL.
  uint8_t environment[4 + PATH_MAX] = {};
  // Keeps an own file whose path has no DOS form reachable under a path that has one.
  int ownFileDescriptor = -1;
  HostConsole console;
  PathMemory paths;
  unsigned replacements = 0;  // makes each replacement's name new within the run

  bool IsOpenForReading(const struct stat& status) const {
    for (const OpenFile& file : files) {
      struct stat open;
      if (file.descriptor >= 0 && file.openedForReading && fstat(file.descriptor, &open) == 0 &&
          open.st_dev == status.st_dev && open.st_ino == status.st_ino) {
        return true;
      }
    }
    return false;
  }

  // Field by field: the two paths are left as they are but for their first byte, since copying a
  // whole fresh entry would cost more than the rest of a small member's create.
  DosResult Take(int slot, int descriptor, bool forReading) {
    OpenFile& file = files[slot];
    file.descriptor = descriptor;
    file.openedForReading = forReading;
    file.position = 0;
    file.stamped = false;
    file.output = false;
    file.path[0] = 0;
    file.replacement[0] = 0;
    file.length = 0;
    file.hostSize = 0;
    return HandleOf(slot);
  }

  // An output file, deleted if a signal ends the program before it is closed. Call inside an
  // InterruptBlock.
  DosResult TakeOutput(int slot, int descriptor, const char* path, const char* replacement) {
    DosResult taken = Take(slot, descriptor, false);
    OpenFile& file = files[slot];
    file.output = true;
    std::strcpy(file.path, path);
    std::strcpy(file.replacement, replacement);
    KeepPartialOutput(replacement[0] != 0 ? replacement : path, descriptor);
    return taken;
  }

  // An output file just made by this run under path.
  DosResult TakeNewOutput(int slot, int descriptor, const char* path, const char* replacement) {
    paths.index.Added(replacement[0] != 0 ? replacement : path);
    return TakeOutput(slot, descriptor, path, replacement);
  }

  // Closes the file; an output is kept (a replacement put in place of the file it replaces) or
  // discarded. No signal needs holding back: the name a signal would delete is gone from its place
  // before the file is forgotten for it.
  uint16_t Close(OpenFile& file, bool keep = true) {
    uint16_t error = keep ? TrimPadding(file) : 0;
    const char* written = file.replacement[0] != 0 ? file.replacement : file.path;
    if (!keep) {
      if (DeleteIfSameFile(written, file.descriptor)) paths.index.Removed(written);
    } else if (file.stamped && futimens(file.descriptor, file.stamp) != 0 && error == 0) {
      error = DosErrorFromErrno(errno);
    }
    if (keep && file.replacement[0] != 0) {
      if (rename(file.replacement, file.path) != 0) {
        // The old file stays, and nothing of the new one is left.
        if (error == 0) error = DosErrorFromErrno(errno);
        unlink(file.replacement);
      }
      paths.index.Removed(file.replacement);
    }
    ForgetPartialOutput(file.descriptor);
    if (close(file.descriptor) != 0 && error == 0) error = DosErrorFromErrno(errno);
    file.descriptor = -1;
    return error;
  }

  void TrimAllPadding() {
    for (OpenFile& file : files) {
      if (file.descriptor >= 0) TrimPadding(file);
    }
  }

  void CloseAll() {
    for (OpenFile& file : files) {
      if (file.descriptor >= 0) Close(file);
    }
  }

  void SetOwnPath(const char* ownPath) {
    char* path = reinterpret_cast<char*>(environment + 4);
    size_t room = sizeof environment - 4;
    if (HostPathToDos(ownPath, path, room)) return;
    ownFileDescriptor = open(ownPath, O_RDONLY | O_CLOEXEC);
    if (ownFileDescriptor >= 0) {
      std::snprintf(path, room, "/proc/self/fd/%d", ownFileDescriptor);
    } else {
      // Nothing will open it; the program then reports the path it could not open.
      std::snprintf(path, room, "%s", ownPath);
    }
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
  if (state_->ownFileDescriptor >= 0) close(state_->ownFileDescriptor);
  delete state_;
}

const uint8_t* HostDos::EnvironmentBlock() { return state_->environment; }
void HostDos::CharacterOutput(uint8_t character) { state_->console.Put(character); }
void HostDos::ProgressBarOutput(uint8_t character) { state_->console.PutProgress(character); }
bool HostDos::KeyboardInputWithEcho(uint8_t& key) { return state_->console.ReadKeyWithEcho(key); }

DosResult HostDos::FindFirst(const char* path, uint16_t) {
  // The size found must be the one the program wrote, even of a file it still has open.
  state_->TrimAllPadding();
  HostPath host;
  if (uint16_t error = ResolveDosPath(path, host, state_->paths)) return {error, 0};
  // The lookup has the entry already; a link is found as the file it leads to (Create refuses it).
  struct stat status = host.entry;
  int missing = host.missing;
  if (!host.exists || (S_ISLNK(status.st_mode) && stat(host.text, &status) != 0)) {
    if (host.exists) missing = errno;
    uint16_t error = DosErrorForPath(missing, host);
    return {error == kDosFileNotFound ? uint16_t{kDosNoMoreFiles} : error, 0};
  }
  // Directories, devices and pipes are not files that the program could replace.
  if (!S_ISREG(status.st_mode)) return {kDosNoMoreFiles, 0};

  // Read-only, or archive as on a freshly written file.
  FillFindArea(state_->transferArea, IsReadOnly(status) ? 0x01 : 0x20, ToDosDateTime(status.st_mtime),
               static_cast<uint64_t>(status.st_size), path);
  return {};
}

DosResult HostDos::Create(const char* path, uint16_t attributes) {
  HostPath host;
  if (uint16_t error = ResolveDosPath(path, host, state_->paths)) return {error, 0};
  if (host.exists && S_ISLNK(host.entry.st_mode)) return {kDosAccessDenied, 0};
  int slot = state_->FreeSlot();
  if (slot < 0) return {kDosTooManyOpenFiles, 0};
  // openat, not open: it takes O_CLOEXEC without a further call.
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  // Signals wait until the new file is registered for deletion, so that none falls in between.
  InterruptBlock block;
  if (!host.exists) {
    int descriptor = openat(AT_FDCWD, host.text, kFlags | O_CREAT | O_EXCL, 0666);
    if (descriptor >= 0) return state_->TakeNewOutput(slot, descriptor, host.text, "");
    // A remembered directory that someone else has moved away is looked up again.
    if (errno == ENOENT && host.remembered) {
      state_->paths.dosDirectoryLength = 0;
      return Create(path, attributes);
    }
    // A file that someone else has made since the look: nobody was asked about replacing it.
    if (errno == EEXIST) {
      state_->paths.index.Refresh(host.text, host.nameStart);
      return {kDosAccessDenied, 0};
    }
    return {DosErrorForPath(errno, host), 0};
  }
  // O_NOFOLLOW holds even if a link has appeared since the look.
  int existing = openat(AT_FDCWD, host.text, kFlags);
  if (existing < 0) return {errno == ELOOP ? uint16_t{kDosAccessDenied} : DosErrorForPath(errno, host), 0};
  struct stat status;
  uint16_t error = 0;
  if (fstat(existing, &status) != 0) {
    error = DosErrorFromErrno(errno);
  } else if (!S_ISREG(status.st_mode) || IsReadOnly(status) || state_->IsOpenForReading(status)) {
    // A file open for reading is the archive being extracted: replacing it would destroy it.
    error = kDosAccessDenied;
  }
  if (error != 0) {
    close(existing);
    return {error, 0};
  }
  // The replacement is written beside the file and put in its place only when it is complete.
  char replacement[PATH_MAX];
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    if (!ReplacementPath(host, ++state_->replacements, replacement)) {
      errno = ENAMETOOLONG;
      break;
    }
    descriptor = openat(AT_FDCWD, replacement, kFlags | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor >= 0) {
    close(existing);
    // The owner where the host allows it, then the permission bits, which a change of owner clears.
    [[maybe_unused]] int owned = fchown(descriptor, status.st_uid, status.st_gid);
    fchmod(descriptor, status.st_mode & 07777);
    return state_->TakeNewOutput(slot, descriptor, host.text, replacement);
  }
  if (errno != EACCES && errno != EPERM && errno != EROFS) {
    error = DosErrorFromErrno(errno);
    close(existing);
    return {error, 0};
  }
  // A directory the user cannot write: the file itself is emptied and written, as DOS does it.
  if (status.st_size != 0 && ftruncate(existing, 0) != 0) {
    error = DosErrorFromErrno(errno);
    close(existing);
    return {error, 0};
  }
  return state_->TakeOutput(slot, existing, host.text, "");
}

DosResult HostDos::Open(const char* path, uint8_t accessMode) {
  static constexpr int kModes[] = {O_RDONLY, O_WRONLY, O_RDWR};
  if ((accessMode & 3) == 3) return {kDosInvalidFunction, 0};
  int mode = kModes[accessMode & 3];
  HostPath host;
  if (uint16_t error = ResolveDosPath(path, host, state_->paths)) return {error, 0};
  int slot = state_->FreeSlot();
  if (slot < 0) return {kDosTooManyOpenFiles, 0};
  int descriptor = openat(AT_FDCWD, host.text, mode | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) return {DosErrorForPath(errno, host), 0};
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
      (mode != O_RDONLY && IsReadOnly(status))) {
    close(descriptor);
    return {kDosAccessDenied, 0};
  }
  return state_->Take(slot, descriptor, mode != O_WRONLY);
}

DosResult HostDos::Close(DosHandle handle) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  return {state_->Close(*file), 0};
}

DosResult HostDos::CloseOutput(DosHandle handle, const char* path, bool keep) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  if (!file->output) return Dos::CloseOutput(handle, path, keep);
  return {state_->Close(*file, keep), 0};
}

namespace {

// One read or write at the file's own position, or where the descriptor stands when it has none.
ssize_t ReadAt(OpenFile& file, void* bytes, size_t count) {
  ssize_t result = pread(file.descriptor, bytes, count, file.position);
  if (result < 0 && errno == ESPIPE) result = read(file.descriptor, bytes, count);
  if (result > 0) file.position += static_cast<uint32_t>(result);
  return result;
}

// The zeros behind are not part of the count written, and the file's length takes only the bytes.
ssize_t WriteAt(OpenFile& file, const void* bytes, size_t count, size_t padding) {
  ssize_t result = padding > 0 ? WriteWithPadding(file.descriptor, bytes, count, file.position, padding)
                               : pwrite(file.descriptor, bytes, count, file.position);
  if (result < 0 && errno == ESPIPE) result = write(file.descriptor, bytes, count);
  if (result > 0) {
    const uint64_t reached = uint64_t{file.position} + static_cast<uint64_t>(result);
    if (reached > file.hostSize) file.hostSize = reached;
    if (static_cast<size_t>(result) > count) result = static_cast<ssize_t>(count);
    const uint64_t end = uint64_t{file.position} + static_cast<uint64_t>(result);
    if (end > file.length) file.length = end;
    file.position += static_cast<uint32_t>(result);
  }
  return result;
}

}  // namespace

DosResult HostDos::Read(DosHandle handle, void* buffer, uint16_t count) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  if (uint16_t error = TrimPadding(*file)) return {error, 0};
  auto* bytes = static_cast<uint8_t*>(buffer);
  return TransferWhole(count, [&](uint32_t done) -> TransferStep {
    ssize_t result;
    do {
      result = ReadAt(*file, bytes + done, count - done);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return {0, DosErrorFromErrno(errno)};
    return {static_cast<uint32_t>(result), 0};
  });
}

DosResult HostDos::Write(DosHandle handle, const void* buffer, uint16_t count) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  auto* bytes = static_cast<const uint8_t*>(buffer);
  // Zeros go behind a large write at the end of an output file; any other write finds the file at
  // its length first.
  size_t padding = 0;
  if (file->output && file->position == file->length) {
    padding = PaddingBehind(uint64_t{file->position} + count, file->hostSize, count);
  } else if (uint16_t error = TrimPadding(*file)) {
    return {error, 0};
  }
  return TransferWhole(count, [&](uint32_t done) -> TransferStep {
    ssize_t result;
    do {
      result = WriteAt(*file, bytes + done, count - done, done == 0 ? padding : 0);
    } while (result < 0 && errno == EINTR);
    // A full disk is a short count, as DOS reports it; the program names it "Disk full".
    if (result < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) return {};
    if (result < 0) return {0, DosErrorFromErrno(errno)};
    return {static_cast<uint32_t>(result), 0};
  });
}

DosResult HostDos::Delete(const char* path) {
  HostPath host;
  if (uint16_t error = ResolveDosPath(path, host, state_->paths)) return {error, 0};
  if (host.exists && S_ISREG(host.entry.st_mode) && IsReadOnly(host.entry)) return {kDosAccessDenied, 0};
  if (unlink(host.text) != 0) return {DosErrorForPath(errno, host), 0};
  state_->paths.index.Removed(host.text);
  return {};
}

DosResult HostDos::MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  if (origin > kFromEnd) return {kDosInvalidFunction, 0};
  // Positions are 32-bit as under DOS; the host's own 64-bit positions are never asked for more.
  uint32_t base = origin == kFromCurrent ? file->position : 0;
  if (origin == kFromEnd) {
    if (uint16_t error = TrimPadding(*file)) return {error, 0};
    struct stat status;
    if (fstat(file->descriptor, &status) != 0) return {DosErrorFromErrno(errno), 0};
    base = static_cast<uint32_t>(status.st_size);
  }
  file->position = base + offset;
  return {0, file->position};
}

DosResult HostDos::SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) {
  OpenFile* file = state_->Find(handle);
  if (file == nullptr) return {kDosInvalidHandle, 0};
  const CalendarTime fields = CalendarTimeOf({date, time});
  tm local = {};
  local.tm_year = fields.year - 1900;
  local.tm_mon = fields.month - 1;
  local.tm_mday = fields.day;
  local.tm_hour = fields.hour;
  local.tm_min = fields.minute;
  local.tm_sec = fields.second;
  local.tm_isdst = -1;  // DOS times carry no daylight-saving flag: let the zone decide
  time_t when = mktime(&local);
  if (when == -1) return {kDosGeneralFailure, 0};
  // Applied when the file is closed, as DOS does it: no later write can undo it.
  file->stamp[0] = file->stamp[1] = timespec{when, 0};
  file->stamped = true;
  return {};
}

const char* HostDos::BytesNamesCannotHold() { return ""; }
const char* HostDos::BytesNamesCannotEndIn() { return ""; }

void HostDos::Terminate(uint8_t exitStatus) {
  state_->CloseAll();
  state_->console.Flush();
  _exit(exitStatus);
}

}  // namespace sfx
