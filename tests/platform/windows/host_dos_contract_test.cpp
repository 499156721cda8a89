// The Windows layer keeps the rules every layer keeps, in a fresh folder of its own that is also the
// current folder.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos_contract.h"
#include "platform/host_dos.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

class WindowsLayer final : public DosLayer {
 public:
  WindowsLayer() {
    traits.pathRoom = kHostPathRoom;
    traits.openFiles = 32;
    traits.deviceNames = true;
    // Windows has them, but making one takes a privilege that the tests do not have.
    traits.symbolicLinks = false;
    previousFolder_ = fs::current_path();
    folder_ = fs::temp_directory_path() /
              (L"sfxcontract-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(serial_++));
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  ~WindowsLayer() override {
    dos_.reset();
    fs::current_path(previousFolder_);
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(folder_);
  }

  void PutFile(const std::string& path, const std::string& bytes, bool readOnly) override {
    std::ofstream(path, std::ios::binary) << bytes;
    if (readOnly) SetFileAttributesW(fs::path(path).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  void MakeDirectory(const std::string& path) override { fs::create_directory(path); }
  void MakeSymbolicLink(const std::string&, const std::string&) override {
    ADD_FAILURE() << "links are not made here";
  }
  std::optional<std::string> FileBytes(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> Names() override {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
      names.insert(name);
    }
    return names;
  }

 protected:
  void Restart(const std::string& commandTail, const std::string& ownName) override {
    dos_.reset();
    const std::string own = reinterpret_cast<const char*>((folder_ / ownName).u8string().c_str());
    dos_ = std::make_unique<HostDos>(commandTail.c_str(), own.c_str());
  }
  Dos& Started() override { return *dos_; }

 private:
  fs::path folder_;
  fs::path previousFolder_;
  std::unique_ptr<HostDos> dos_;
  static inline int serial_ = 0;
};

std::unique_ptr<DosLayer> MakeWindowsLayer() { return std::make_unique<WindowsLayer>(); }

INSTANTIATE_TEST_SUITE_P(Windows, DosContract, ::testing::Values(DosLayerFactory{"windows", &MakeWindowsLayer}));

}  // namespace
}  // namespace sfx
