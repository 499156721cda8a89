#include "platform/fake/fake_dos.h"

#include <algorithm>
#include <cstring>

#include "platform/device_names.h"

namespace sfx {

namespace {
constexpr uint16_t kFirstSegment = 0x0100;
constexpr uint16_t kDefaultArena = 40960 - kFirstSegment;  // 640 KB
constexpr DosHandle kFirstHandle = 5;  // 0 to 4 are DOS's standard handles
constexpr DosHandle kHandleTableSize = 20;

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
}  // namespace

FakeDos::FakeDos() : memory_(std::make_unique<ConventionalMemory>(kFirstSegment, kDefaultArena)) {
  SetCommandTail("");
  SetOwnPath("C:\\SFX.EXE");
}

std::string FakeDos::Normalise(const std::string& path) {
  std::vector<std::string> components(1);
  size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  for (size_t i = start; i < path.size(); ++i) {
    char c = path[i] == '/' ? '\\' : path[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') {
      components.emplace_back();
    } else {
      components.back().push_back(c);
    }
  }
  std::vector<std::string> kept;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    bool last = i + 1 == components.size();
    if (component == "." || (component.empty() && !last)) continue;
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(component);
  }
  std::string result;
  // A path that ends in a separator keeps it (an empty last name), as no file can be made under it.
  for (size_t i = 0; i < kept.size(); ++i) result += (i == 0 ? "" : "\\") + kept[i];
  return result;
}

void FakeDos::SetCommandTail(const std::string& tail) { commandTail_ = tail + "\r"; }

void FakeDos::SetOwnPath(const std::string& path) {
  // The first zero ends the PATH string and the second ends the environment. The bytes 1, 0 are a
  // little-endian word counting the strings that follow, here just the program's path.
  environment_ = {'P', 'A', 'T', 'H', '=', 'C', ':', '\\', 0, 0, 1, 0};
  environment_.insert(environment_.end(), path.begin(), path.end());
  environment_.push_back(0);
}

DosResult FakeDos::AllocateMemory(uint16_t paragraphs) {
  const DosResult block = memory_->Allocate(paragraphs);
  if (!block.Failed() && blockRoom_) *blockRoom_ = paragraphs < *blockRoom_ ? static_cast<uint16_t>(*blockRoom_ - paragraphs) : 0;
  return block;
}

uint16_t FakeDos::BufferCapParagraphs(uint16_t share) {
  const uint16_t hostCap = Dos::BufferCapParagraphs(share);
  if (!blockRoom_) return hostCap;
  const uint16_t cap = static_cast<uint16_t>(*blockRoom_ / share / 32 * 32);
  return cap < hostCap ? cap : hostCap;
}

void FakeDos::SetArenaParagraphs(uint16_t paragraphs) {
  // The former arena is destroyed with all its blocks, so call this before the program allocates
  // or keeps any segment address.
  memory_ = std::make_unique<ConventionalMemory>(kFirstSegment, paragraphs);
}

void FakeDos::PressKeys(const std::string& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

// The parent directory is not created or checked here. Without a matching AddDirectory, Open and
// FindFirst answer "path not found" for a file below the root.
void FakeDos::AddFile(const std::string& path, std::vector<uint8_t> bytes, bool readOnly, uint16_t date,
                      uint16_t time) {
  files_[Normalise(path)] = File{std::move(bytes), readOnly, date, time};
}

void FakeDos::AddDirectory(const std::string& path) { directories_.insert(Normalise(path)); }

bool FakeDos::Exists(const std::string& path) const { return files_.count(Normalise(path)) != 0; }

std::vector<uint8_t> FakeDos::FileBytes(const std::string& path) const {
  auto it = files_.find(Normalise(path));
  // A missing file and an empty one both give an empty vector; Exists tells them apart.
  return it == files_.end() ? std::vector<uint8_t>{} : it->second.bytes;
}

// at() throws std::out_of_range when there is no such file.
uint16_t FakeDos::FileDate(const std::string& path) const { return files_.at(Normalise(path)).date; }
uint16_t FakeDos::FileTime(const std::string& path) const { return files_.at(Normalise(path)).time; }

std::vector<std::string> FakeDos::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_) names.push_back(name);
  return names;
}

std::vector<std::string> FakeDos::DirectoryNames() const {
  return std::vector<std::string>(directories_.begin(), directories_.end());
}

void FakeDos::FailReads(const std::string& path, uint32_t from, uint16_t code, DosHandle handle) {
  readFaults_.push_back(Fault{Normalise(path), from, code, handle});
}

void FakeDos::FailWrites(const std::string& path, uint32_t from, uint16_t code) {
  writeFaults_.push_back(Fault{Normalise(path), from, code, kNoHandle});
}

void FakeDos::LimitFileSize(const std::string& path, uint32_t limit) { sizeLimits_[Normalise(path)] = limit; }

void FakeDos::FailCreate(const std::string& path, uint16_t code) { createFaults_[Normalise(path)] = code; }

// The pointer goes into commandTail_, so a later SetCommandTail may invalidate it.
const uint8_t* FakeDos::CommandTail() { return reinterpret_cast<const uint8_t*>(commandTail_.c_str()); }

const uint8_t* FakeDos::EnvironmentBlock() { return environment_.data(); }

bool FakeDos::KeyboardInputWithEcho(uint8_t& key) {
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  // The echo lands in console_, so scripted keys show up in Console() and count in the consoleAt
  // of later events.
  CharacterOutput(key);
  return true;
}

// Expects a normalised path. A name without a backslash lies in the root, which needs no entry;
// otherwise just the immediate parent is looked up, so "A\B" may be known without "A".
DosResult FakeDos::CheckParent(const std::string& path) const {
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return {};
  if (directories_.count(path.substr(0, slash)) == 0) return {kDosPathNotFound, 0};
  return {};
}

DosHandle FakeDos::NewHandle() {
  for (DosHandle handle = kFirstHandle; handle < kHandleTableSize; ++handle) {
    if (handles_.count(handle) == 0) return handle;
  }
  return kNoHandle;
}

DosResult FakeDos::FindFirst(const char* path, uint16_t) {
  if (IsDosDeviceName(path)) return {kDosNoMoreFiles, 0};
  std::string name = Normalise(path);
  if (DosResult parent = CheckParent(name); parent.Failed()) return parent;
  auto it = files_.find(name);
  if (it == files_.end()) return {kDosNoMoreFiles, 0};
  if (transferArea_ != nullptr) {
    const File& file = it->second;
    std::memset(transferArea_, 0, kFindAreaSize);
    transferArea_[21] = file.readOnly ? 1 : 0;
    PutWord(transferArea_ + 22, file.time);
    PutWord(transferArea_ + 24, file.date);
    auto size = static_cast<uint32_t>(file.bytes.size());
    PutWord(transferArea_ + 26, static_cast<uint16_t>(size));
    PutWord(transferArea_ + 28, static_cast<uint16_t>(size >> 16));
    size_t slash = name.rfind('\\');
    std::string found = name.substr(slash == std::string::npos ? 0 : slash + 1, 12);
    std::memcpy(transferArea_ + 30, found.c_str(), found.size() + 1);
  }
  return {};
}

DosResult FakeDos::Create(const char* path, uint16_t) {
  std::string name = Normalise(path);
  if (auto fault = createFaults_.find(name); fault != createFaults_.end()) return {fault->second, 0};
  if (DosResult parent = CheckParent(name); parent.Failed()) return parent;
  // A device's bytes would go to the screen, a printer or a port instead of into a file.
  if (name.empty() || name.back() == '\\' || directories_.count(name) != 0 || IsDosDeviceName(path)) {
    return {kDosAccessDenied, 0};
  }
  auto it = files_.find(name);
  if (it != files_.end()) {
    if (it->second.readOnly) return {kDosAccessDenied, 0};
    // Emptying a file that is open for reading would destroy what is being read from it.
    for (const auto& [handle, open] : handles_) {
      if (open.path == name) return {kDosAccessDenied, 0};
    }
  }
  DosHandle handle = NewHandle();
  if (handle == kNoHandle) return {kDosTooManyOpenFiles, 0};
  OpenFile output{name, 0, true, true, true, ""};
  if (it != files_.end()) {
    size_t slash = name.rfind('\\');
    output.replacement = name.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".SFX-NEW-" +
                         std::to_string(handle);
  }
  files_[output.Bytes()] = File{};
  events_.push_back(FileEvent{FileEvent::kCreate, name, console_.size()});
  handles_[handle] = output;
  return {0, handle};
}

DosResult FakeDos::Open(const char* path, uint8_t accessMode) {
  if ((accessMode & 3) == 3) return {kDosInvalidFunction, 0};
  std::string name = Normalise(path);
  if (DosResult parent = CheckParent(name); parent.Failed()) return parent;
  if (directories_.count(name) != 0) return {kDosAccessDenied, 0};
  auto it = files_.find(name);
  if (it == files_.end()) return {kDosFileNotFound, 0};
  bool writing = (accessMode & 3) != 0;
  if (writing && it->second.readOnly) return {kDosAccessDenied, 0};
  DosHandle handle = NewHandle();
  if (handle == kNoHandle) return {kDosTooManyOpenFiles, 0};
  handles_[handle] = OpenFile{name, 0, false, (accessMode & 3) != 1, writing, {}};
  return {0, handle};
}

DosResult FakeDos::Close(DosHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {kDosInvalidHandle, 0};
  const OpenFile& open = it->second;
  if (open.output) events_.push_back(FileEvent{FileEvent::kClose, open.path, console_.size()});
  if (!open.replacement.empty()) {
    files_[open.path] = std::move(files_[open.replacement]);
    files_.erase(open.replacement);
  }
  handles_.erase(it);
  return {};
}

DosResult FakeDos::CloseOutput(DosHandle handle, const char* path, bool keep) {
  auto it = handles_.find(handle);
  if (keep || it == handles_.end() || !it->second.output) return Dos::CloseOutput(handle, path, keep);
  const OpenFile open = it->second;
  handles_.erase(it);
  events_.push_back(FileEvent{FileEvent::kClose, open.path, console_.size()});
  files_.erase(open.Bytes());
  events_.push_back(FileEvent{FileEvent::kDelete, open.path, console_.size()});
  return {};
}

DosResult FakeDos::Read(DosHandle handle, void* buffer, uint16_t count) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {kDosInvalidHandle, 0};
  if (!it->second.readable) return {kDosAccessDenied, 0};
  OpenFile& open = it->second;
  const std::vector<uint8_t>& bytes = files_[open.Bytes()].bytes;
  uint32_t available = open.position < bytes.size() ? static_cast<uint32_t>(bytes.size()) - open.position : 0;
  uint32_t take = std::min<uint32_t>(count, available);
  for (const Fault& fault : readFaults_) {
    bool handleMatches = fault.handle == kNoHandle || fault.handle == handle;
    if (fault.path == open.path && handleMatches && count > 0 && open.position >= fault.from) {
      return {fault.code, 0};
    }
  }
  if (take > 0) std::memcpy(buffer, bytes.data() + open.position, take);
  open.position += take;
  return {0, take};
}

DosResult FakeDos::Write(DosHandle handle, const void* buffer, uint16_t count) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {kDosInvalidHandle, 0};
  if (!it->second.writable) return {kDosAccessDenied, 0};
  OpenFile& open = it->second;
  writeCounts_[open.path].push_back(count);
  for (const Fault& fault : writeFaults_) {
    if (fault.path == open.path && count > 0 && open.position + count > fault.from) return {fault.code, 0};
  }
  uint32_t take = count;
  if (auto limit = sizeLimits_.find(open.path); limit != sizeLimits_.end()) {
    take = open.position >= limit->second ? 0 : std::min<uint32_t>(take, limit->second - open.position);
  }
  std::vector<uint8_t>& bytes = files_[open.Bytes()].bytes;
  if (bytes.size() < open.position + take) bytes.resize(open.position + take);
  if (take > 0) std::memcpy(bytes.data() + open.position, buffer, take);
  open.position += take;
  return {0, take};
}

std::vector<uint16_t> FakeDos::WriteCounts(const std::string& path) const {
  auto it = writeCounts_.find(Normalise(path));
  return it == writeCounts_.end() ? std::vector<uint16_t>{} : it->second;
}

DosResult FakeDos::Delete(const char* path) {
  std::string name = Normalise(path);
  if (DosResult parent = CheckParent(name); parent.Failed()) return parent;
  if (directories_.count(name) != 0) return {kDosAccessDenied, 0};
  auto it = files_.find(name);
  if (it == files_.end()) return {kDosFileNotFound, 0};
  if (it->second.readOnly) return {kDosAccessDenied, 0};
  files_.erase(it);
  events_.push_back(FileEvent{FileEvent::kDelete, name, console_.size()});
  return {};
}

DosResult FakeDos::MoveFilePointer(DosHandle handle, SeekOrigin origin, uint32_t offset) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {kDosInvalidHandle, 0};
  if (origin > kFromEnd) return {kDosInvalidFunction, 0};
  OpenFile& open = it->second;
  uint32_t base = origin == kFromStart     ? 0
                  : origin == kFromCurrent ? open.position
                                           : static_cast<uint32_t>(files_[open.Bytes()].bytes.size());
  open.position = base + offset;  // modulo 2^32, as DOS adds CX:DX
  return {0, open.position};
}

DosResult FakeDos::SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return {kDosInvalidHandle, 0};
  // Bytes() picks the replacement while one is being written, so the old file's stamp stays
  // unchanged until Close.
  File& file = files_[it->second.Bytes()];
  file.date = date;
  file.time = time;
  return {};
}

}  // namespace sfx
