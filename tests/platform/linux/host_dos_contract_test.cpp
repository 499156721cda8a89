// The Linux layer keeps the rules every layer keeps, in a fresh folder of its own that is also the
// current folder.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/dos_contract.h"
#include "platform/host_dos.h"

namespace sfx {
namespace {

class LinuxLayer final : public DosLayer {
 public:
  LinuxLayer() {
    traits.pathRoom = kHostPathRoom;
    traits.openFiles = 32;
    traits.deviceNames = false;  // Linux keeps its devices in /dev, not in every folder
    traits.symbolicLinks = true;
    char pattern[] = "/tmp/sfxcontract-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previousFolder_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(chdir(pattern), 0);
  }
  ~LinuxLayer() override {
    dos_.reset();
    EXPECT_EQ(fchdir(previousFolder_), 0);
    close(previousFolder_);
    nftw(folder_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  void PutFile(const std::string& path, const std::string& bytes, bool readOnly) override {
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0) << path;
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(fchmod(descriptor, readOnly ? 0444 : 0644), 0);
    close(descriptor);
  }
  void MakeDirectory(const std::string& path) override { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }
  void MakeSymbolicLink(const std::string& target, const std::string& path) override {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
  }
  std::optional<std::string> FileBytes(const std::string& path) override {
    int descriptor = open(path.c_str(), O_RDONLY);
    if (descriptor < 0) return std::nullopt;
    std::string content;
    char buffer[4096];
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) content.append(buffer, got);
    close(descriptor);
    return content;
  }
  std::set<std::string> Names() override {
    std::set<std::string> names;
    DIR* folder = opendir(".");
    while (const dirent* entry = readdir(folder)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
      names.insert(name);
    }
    closedir(folder);
    return names;
  }

 protected:
  void Restart(const std::string& commandTail, const std::string& ownName) override {
    dos_.reset();
    dos_ = std::make_unique<HostDos>(commandTail.c_str(), (folder_ + "/" + ownName).c_str());
  }
  Dos& Started() override { return *dos_; }

 private:
  static int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

  std::string folder_;
  int previousFolder_ = -1;
  std::unique_ptr<HostDos> dos_;
};

std::unique_ptr<DosLayer> MakeLinuxLayer() { return std::make_unique<LinuxLayer>(); }

INSTANTIATE_TEST_SUITE_P(Linux, DosContract, ::testing::Values(DosLayerFactory{"linux", &MakeLinuxLayer}));

}  // namespace
}  // namespace sfx
