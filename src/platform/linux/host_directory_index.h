// The names of each directory the run looks into, by their ASCII-folded form, so that a DOS name
// finds the entry that differs from it only in case without reading the whole directory each time.
// A directory is read once, at its first lookup, and kept up to date by the run's own creates,
// renames and deletes. Entries that others make or remove meanwhile are not seen: a stale answer is
// caught by the caller's look at the entry itself (see host_paths.cpp), and Refresh reads the
// directory again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfx {

class DirectoryIndex {
 public:
  DirectoryIndex() = default;
  ~DirectoryIndex();
  DirectoryIndex(const DirectoryIndex&) = delete;
  DirectoryIndex& operator=(const DirectoryIndex&) = delete;

  // The entry of directory (host path text up to and including its last separator; empty for the
  // current directory) named name, or else the one whose name equals it but for ASCII case; of
  // several, the first in byte order, so that the choice does not depend on the order of the
  // directory. Copied into found (room bytes); false when there is none, or the directory cannot be
  // read.
  bool Find(const char* directory, size_t directoryLength, const char* name, char* found, size_t room);
  // The directory has been read and not changed since but by the run itself, as far as it knows.
  bool IsRead(const char* directory, size_t directoryLength) const;
  // Reads the directory again at its next lookup.
  void Refresh(const char* directory, size_t directoryLength);

  // The run's own changes, by the entry's whole host path. Directories not yet read are left alone.
  void Added(const char* path);
  void Removed(const char* path);

 private:
  struct Directory;
  Directory* Lookup(const char* directory, size_t directoryLength);
  static Directory* Read(const char* directory, size_t directoryLength);
  Directory* Indexed(const char* directory, size_t directoryLength) const;

  Directory* directories_ = nullptr;
};

}  // namespace sfx
