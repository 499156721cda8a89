#include "platform/linux/host_paths.h"

#include <dirent.h>
#include <errno.h>

#include <cstring>

#include "platform/dos.h"
#include "platform/host_cp437.h"

namespace sfx {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(const char* path) { return IsAsciiLetter(path[0]) && path[1] == ':'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

// Replaces the name at path.text + path.nameStart by an entry of its directory that matches it in
// all but ASCII case. Of several such entries the first in byte order wins, so the choice does not
// depend on the order of the directory.
bool FindCaseVariant(HostPath& path) {
  char* name = path.text + path.nameStart;
  DIR* directory;
  if (path.nameStart == 0) {
    directory = opendir(".");
  } else {
    char saved = *name;
    *name = 0;
    directory = opendir(path.text);
    *name = saved;
  }
  if (directory == nullptr) return false;
  char best[NAME_MAX + 1] = {};
  while (const dirent* entry = readdir(directory)) {
    if (EqualIgnoringAsciiCase(entry->d_name, name) &&
        (best[0] == 0 || std::strcmp(entry->d_name, best) < 0)) {
      std::strcpy(best, entry->d_name);
    }
  }
  closedir(directory);
  size_t length = std::strlen(best);
  if (length == 0 || path.nameStart + length >= sizeof path.text) return false;
  std::memcpy(name, best, length + 1);
  return true;
}

}  // namespace

uint16_t ResolveDosPath(const char* dosPath, HostPath& path) {
  const char* source = HasDrive(dosPath) ? dosPath + 2 : dosPath;
  size_t used = 0;
  // Once a component is missing nothing below it can exist, so matching stops there.
  bool matching = true;
  path.exists = false;
  path.nameStart = 0;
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
    path.exists = matching && lstat(path.text, &path.entry) == 0;
    if (matching && !path.exists && errno == ENOENT && FindCaseVariant(path)) {
      used = std::strlen(path.text);
      path.exists = lstat(path.text, &path.entry) == 0;
    }
    matching = path.exists;
  }
  path.text[used] = 0;
  return 0;
}

uint16_t DosErrorForPath(int error, const HostPath& path) {
  if (error != ENOENT) return DosErrorFromErrno(error);
  if (path.nameStart == 0) return kDosFileNotFound;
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
