#include "platform/linux/host_paths.h"

#include <errno.h>

#include <cstring>

#include "platform/dos.h"
#include "platform/host_cp437.h"

namespace sfx {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(const char* path) { return IsAsciiLetter(path[0]) && path[1] == ':'; }

// Looks up the component at path.text + path.nameStart: the entry of that name, else one that
// differs from it only in ASCII case, else nothing, and the name stays as given. Once its directory
// has been read, the index answers without a look at the directory; before, an exact name needs no
// index. An entry that the index offers but is gone has been changed by someone else: the directory
// is read again.
void LookUpComponent(HostPath& path, DirectoryIndex& index) {
  char* name = path.text + path.nameStart;
  char given[NAME_MAX + 1];
  const size_t length = std::strlen(name);
  if (length >= sizeof given) {
    path.exists = lstat(path.text, &path.entry) == 0;
    if (!path.exists) path.missing = errno;
    return;
  }
  std::memcpy(given, name, length + 1);
  const size_t room = sizeof path.text - path.nameStart;
  bool indexed = index.IsRead(path.text, path.nameStart);
  if (!indexed) {
    path.exists = lstat(path.text, &path.entry) == 0;
    if (path.exists || errno != ENOENT) {
      if (!path.exists) path.missing = errno;
      return;
    }
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!index.Find(path.text, path.nameStart, given, name, room)) break;
    path.exists = lstat(path.text, &path.entry) == 0;
    if (path.exists) return;
    index.Refresh(path.text, path.nameStart);
  }
  std::memcpy(name, given, length + 1);
  path.exists = false;
  path.missing = ENOENT;
}

}  // namespace

uint16_t ResolveDosPath(const char* dosPath, HostPath& path, PathMemory& memory) {
  const char* source = HasDrive(dosPath) ? dosPath + 2 : dosPath;
  // The directory part: up to the last separator.
  size_t directoryLength = 0;
  for (size_t i = 0; source[i] != 0; ++i) {
    if (IsSeparator(source[i])) directoryLength = i + 1;
  }
  const bool remembered = directoryLength != 0 && source[directoryLength] != 0 &&
                          directoryLength == memory.dosDirectoryLength &&
                          std::memcmp(source, memory.dosDirectory, directoryLength) == 0;
  size_t used = 0;
  if (remembered) {
    std::memcpy(path.text, memory.hostDirectory, memory.hostDirectoryLength);
    used = memory.hostDirectoryLength;
    source += directoryLength;
  }
  // Once a component is missing nothing below it can exist, so matching stops there.
  bool matching = true;
  bool inDirectory = true;  // the entry before the component is a directory: the current one first
  path.exists = false;
  path.missing = ENOENT;
  path.nameStart = used;
  path.remembered = remembered;
  while (*source != 0) {
    if (IsSeparator(*source)) {
      if (used + 1 >= sizeof path.text) return kDosPathNotFound;
      path.text[used++] = '/';
      ++source;
      continue;
    }
    path.nameStart = used;
    for (; *source != 0 && !IsSeparator(*source); ++source) {
      char encoded[3];
      size_t length = Cp437ToUtf8(static_cast<uint8_t>(*source), encoded);
      if (used + length >= sizeof path.text) return kDosPathNotFound;
      std::memcpy(path.text + used, encoded, length);
      used += length;
    }
    path.text[used] = 0;
    path.inDirectory = matching && inDirectory;
    if (path.inDirectory && !remembered && *source == 0 && directoryLength != 0 &&
        directoryLength < sizeof memory.dosDirectory) {
      const char* dos = HasDrive(dosPath) ? dosPath + 2 : dosPath;
      std::memcpy(memory.dosDirectory, dos, directoryLength);
      memory.dosDirectoryLength = directoryLength;
      std::memcpy(memory.hostDirectory, path.text, path.nameStart);
      memory.hostDirectoryLength = path.nameStart;
    }
    if (matching) {
      LookUpComponent(path, memory.index);
      used = std::strlen(path.text);
      inDirectory = path.exists && S_ISDIR(path.entry.st_mode);
    }
    matching = path.exists;
  }
  path.text[used] = 0;
  return 0;
}

uint16_t DosErrorForPath(int error, const HostPath& path) {
  if (error != ENOENT) return DosErrorFromErrno(error);
  if (path.nameStart == 0 || path.inDirectory) return kDosFileNotFound;
  char directory[PATH_MAX];
  std::memcpy(directory, path.text, path.nameStart);
  directory[path.nameStart] = 0;
  struct stat status;
  return stat(directory, &status) == 0 && S_ISDIR(status.st_mode) ? kDosFileNotFound : kDosPathNotFound;
}

uint16_t DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kDosAccessDenied;
    case EBADF:  // the layer checks its handles: this is a write on a read-only one, or the reverse
      return kDosAccessDenied;
    default:
      return kDosGeneralFailure;
  }
}

bool HostPathToDos(const char* hostPath, char* out, size_t outSize) {
  return !HasDrive(hostPath) && std::strchr(hostPath, '\\') == nullptr &&
         Utf8StringToCp437(hostPath, out, outSize);
}

}  // namespace sfx
