#include "platform/linux/host_directory_index.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>

namespace sfx {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

uint32_t FoldedHash(const char* name) {
  uint32_t hash = 2166136261u;
  for (; *name != 0; ++name) hash = (hash ^ static_cast<uint8_t>(AsciiLower(*name))) * 16777619u;
  return hash;
}

// Slot values: no entry yet, an entry removed (the probe goes on past it), else a name's offset + 2.
constexpr uint32_t kEmpty = 0;
constexpr uint32_t kRemoved = 1;
constexpr uint32_t kFirstName = 2;

}  // namespace

// An open-addressed table of the directory's names, hashed by their folded form, so that all the
// case variants of a name lie on one probe sequence. The names themselves lie back to back in one
// block. Plain allocations only: the stub has no C++ library to lean on.
struct DirectoryIndex::Directory {
  char* key = nullptr;
  size_t keyLength = 0;
  char* names = nullptr;
  size_t namesUsed = 0;
  size_t namesRoom = 0;
  uint32_t* slots = nullptr;
  size_t slotCount = 0;  // a power of two
  size_t slotsTaken = 0;  // entries and removed ones
  size_t entries = 0;
  bool stale = false;
  Directory* next = nullptr;

  ~Directory() {
    std::free(key);
    std::free(names);
    std::free(slots);
  }

  const char* NameAt(uint32_t slot) const { return names + (slot - kFirstName); }

  // The first slot of name's probe sequence and the step through it.
  size_t Start(const char* name) const { return FoldedHash(name) & (slotCount - 1); }
  size_t Next(size_t at) const { return (at + 1) & (slotCount - 1); }

  // Room for one more entry with the table at most three quarters taken; a new table holds twice
  // the entries at least, without the removed ones.
  bool Grow() {
    if (slotCount != 0 && (slotsTaken + 1) * 4 <= slotCount * 3) return true;
    size_t count = 64;
    while (count < (entries + 1) * 3) count *= 2;
    auto* grown = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    if (grown == nullptr) return false;
    uint32_t* old = slots;
    const size_t oldCount = slotCount;
    slots = grown;
    slotCount = count;
    slotsTaken = entries;
    for (size_t i = 0; i < oldCount; ++i) {
      if (old[i] < kFirstName) continue;
      size_t at = Start(NameAt(old[i]));
      while (slots[at] != kEmpty) at = Next(at);
      slots[at] = old[i];
    }
    std::free(old);
    return true;
  }

  // False when memory ran out; the index is then no longer whole.
  bool Insert(const char* name) {
    if (!Grow()) return false;
    size_t free = slotCount;
    size_t at = Start(name);
    for (; slots[at] != kEmpty; at = Next(at)) {
      if (slots[at] == kRemoved) {
        if (free == slotCount) free = at;
      } else if (std::strcmp(NameAt(slots[at]), name) == 0) {
        return true;
      }
    }
    const size_t length = std::strlen(name) + 1;
    if (namesUsed + length > namesRoom) {
      size_t room = namesRoom == 0 ? 4096 : namesRoom * 2;
      while (room < namesUsed + length) room *= 2;
      auto* grown = static_cast<char*>(std::realloc(names, room));
      if (grown == nullptr) return false;
      names = grown;
      namesRoom = room;
    }
    std::memcpy(names + namesUsed, name, length);
    if (free == slotCount) {
      free = at;
      ++slotsTaken;
    }
    slots[free] = static_cast<uint32_t>(namesUsed + kFirstName);
    namesUsed += length;
    ++entries;
    return true;
  }

  void Erase(const char* name) {
    for (size_t at = Start(name); slots[at] != kEmpty; at = Next(at)) {
      if (slots[at] != kRemoved && std::strcmp(NameAt(slots[at]), name) == 0) {
        slots[at] = kRemoved;
        --entries;
        return;
      }
    }
  }

  bool Contains(const char* name) const {
    for (size_t at = Start(name); slots[at] != kEmpty; at = Next(at)) {
      if (slots[at] != kRemoved && std::strcmp(NameAt(slots[at]), name) == 0) return true;
    }
    return false;
  }

  const char* BestVariant(const char* name) const {
    const char* best = nullptr;
    for (size_t at = Start(name); slots[at] != kEmpty; at = Next(at)) {
      if (slots[at] == kRemoved) continue;
      const char* entry = NameAt(slots[at]);
      if (EqualIgnoringAsciiCase(entry, name) && (best == nullptr || std::strcmp(entry, best) < 0)) {
        best = entry;
      }
    }
    return best;
  }
};

DirectoryIndex::~DirectoryIndex() {
  while (directories_ != nullptr) {
    Directory* next = directories_->next;
    delete directories_;
    directories_ = next;
  }
}

DirectoryIndex::Directory* DirectoryIndex::Read(const char* directory, size_t directoryLength) {
  auto* read = new Directory;
  read->key = static_cast<char*>(std::malloc(directoryLength + 1));
  DIR* stream = nullptr;
  if (read->key != nullptr) {
    std::memcpy(read->key, directory, directoryLength);
    read->key[directoryLength] = 0;
    read->keyLength = directoryLength;
    stream = opendir(directoryLength == 0 ? "." : read->key);
  }
  bool whole = stream != nullptr && read->Grow();
  while (whole) {
    const dirent* entry = readdir(stream);
    if (entry == nullptr) break;
    whole = read->Insert(entry->d_name);
  }
  if (stream != nullptr) closedir(stream);
  if (!whole) {
    delete read;
    return nullptr;
  }
  return read;
}

DirectoryIndex::Directory* DirectoryIndex::Lookup(const char* directory, size_t directoryLength) {
  Directory** link = &directories_;
  for (; *link != nullptr; link = &(*link)->next) {
    Directory* known = *link;
    if (known->keyLength == directoryLength && std::memcmp(known->key, directory, directoryLength) == 0) {
      if (!known->stale) return known;
      *link = known->next;
      delete known;
      break;
    }
  }
  Directory* read = Read(directory, directoryLength);
  if (read == nullptr) return nullptr;
  read->next = directories_;
  directories_ = read;
  return read;
}

bool DirectoryIndex::Find(const char* directory, size_t directoryLength, const char* name, char* found,
                          size_t room) {
  Directory* indexed = Lookup(directory, directoryLength);
  if (indexed == nullptr) return false;
  const char* best = indexed->Contains(name) ? name : indexed->BestVariant(name);
  if (best == nullptr || std::strlen(best) >= room) return false;
  std::memmove(found, best, std::strlen(best) + 1);
  return true;
}

DirectoryIndex::Directory* DirectoryIndex::Indexed(const char* directory, size_t directoryLength) const {
  for (Directory* known = directories_; known != nullptr; known = known->next) {
    if (!known->stale && known->keyLength == directoryLength &&
        std::memcmp(known->key, directory, directoryLength) == 0) {
      return known;
    }
  }
  return nullptr;
}

bool DirectoryIndex::IsRead(const char* directory, size_t directoryLength) const {
  return Indexed(directory, directoryLength) != nullptr;
}

void DirectoryIndex::Refresh(const char* directory, size_t directoryLength) {
  if (Directory* known = Indexed(directory, directoryLength)) known->stale = true;
}

namespace {

// The length of path's directory part, up to and including its last separator.
size_t DirectoryLength(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? 0 : static_cast<size_t>(slash + 1 - path);
}

}  // namespace

void DirectoryIndex::Added(const char* path) {
  const size_t length = DirectoryLength(path);
  Directory* indexed = Indexed(path, length);
  if (indexed != nullptr && !indexed->Insert(path + length)) indexed->stale = true;
}

void DirectoryIndex::Removed(const char* path) {
  const size_t length = DirectoryLength(path);
  if (Directory* indexed = Indexed(path, length)) indexed->Erase(path + length);
}

}  // namespace sfx
