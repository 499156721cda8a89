// The fake DOS that every test of the core runs on keeps the rules the real layers keep.
#include <algorithm>

#include "platform/dos_contract.h"
#include "platform/fake/fake_dos.h"

namespace sfx {
namespace {

class FakeLayer final : public DosLayer {
 public:
  FakeLayer() {
    traits.pathRoom = kDosPathRoom;
    // DOS's default table of 20 handles, 5 of them the standard ones.
    traits.openFiles = 15;
    traits.deviceNames = true;
    traits.symbolicLinks = false;  // DOS has no links
  }

  void PutFile(const std::string& path, const std::string& bytes, bool readOnly) override {
    dos_.AddFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()), readOnly);
  }
  void MakeDirectory(const std::string& path) override { dos_.AddDirectory(path); }
  void MakeSymbolicLink(const std::string&, const std::string&) override { ADD_FAILURE() << "no links in DOS"; }
  std::optional<std::string> FileBytes(const std::string& path) override {
    if (!dos_.Exists(path)) return std::nullopt;
    std::vector<uint8_t> bytes = dos_.FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
  std::set<std::string> Names() override {
    std::set<std::string> names;
    for (const std::string& name : dos_.FileNames()) {
      if (name.find('\\') == std::string::npos) names.insert(name);
    }
    for (const std::string& name : dos_.DirectoryNames()) {
      if (name.find('\\') == std::string::npos) names.insert(name);
    }
    return names;
  }

 protected:
  void Restart(const std::string& commandTail, const std::string& ownName) override {
    dos_.SetCommandTail(commandTail);
    dos_.SetOwnPath("C:\\" + ownName);
  }
  Dos& Started() override { return dos_; }

 private:
  FakeDos dos_;
};

std::unique_ptr<DosLayer> MakeFakeLayer() { return std::make_unique<FakeLayer>(); }

INSTANTIATE_TEST_SUITE_P(Fake, DosContract, ::testing::Values(DosLayerFactory{"fake", &MakeFakeLayer}));

}  // namespace
}  // namespace sfx
