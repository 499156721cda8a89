// The rules that every layer of the DOS services keeps, as one suite (dos_contract_test.cpp) that runs
// against each layer the tests can start: the fake, and the host's layer on the system the tests run
// on. Each layer comes with a scratch folder, which is where relative DOS paths lead, and with its
// traits: what it differs in by design, said once, with the reason, where the layer is made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "platform/dos.h"

namespace sfx {

struct DosLayerTraits {
  // What PathAreas gives.
  uint16_t pathRoom = kDosPathRoom;
  // The files open at once before Open and Create answer too many open files.
  int openFiles = 0;
  // The system resolves CON, NUL, COM1 and the like to devices in every folder: the layer neither
  // finds nor creates them. Without, they are ordinary names.
  bool deviceNames = false;
  // The scratch folder can hold symbolic links, which Create never follows.
  bool symbolicLinks = false;
};

class DosLayer {
 public:
  virtual ~DosLayer() = default;

  // The layer, started on the first call with an empty tail and SELF.EXE of the scratch folder as
  // its own file, unless Start came first. Files put before it are seen as any file is.
  Dos& dos() {
    if (!started_) Start("", "SELF.EXE");
    return Started();
  }
  void Start(const std::string& commandTail, const std::string& ownName) {
    started_ = true;
    Restart(commandTail, ownName);
  }

  // Paths in the scratch folder, with '/' between names.
  virtual void PutFile(const std::string& path, const std::string& bytes, bool readOnly = false) = 0;
  virtual void MakeDirectory(const std::string& path) = 0;
  // Only where the traits have symbolic links.
  virtual void MakeSymbolicLink(const std::string& target, const std::string& path) = 0;
  virtual std::optional<std::string> FileBytes(const std::string& path) = 0;
  // The names in the scratch folder itself, upper case.
  virtual std::set<std::string> Names() = 0;

  DosLayerTraits traits;

 protected:
  virtual void Restart(const std::string& commandTail, const std::string& ownName) = 0;
  virtual Dos& Started() = 0;

 private:
  bool started_ = false;
};

struct DosLayerFactory {
  const char* name;
  std::unique_ptr<DosLayer> (*make)();
};
// How the test names show a layer.
inline void PrintTo(const DosLayerFactory& factory, std::ostream* out) { *out << factory.name; }

class DosContract : public ::testing::TestWithParam<DosLayerFactory> {
 protected:
  void SetUp() override { layer_ = GetParam().make(); }
  void TearDown() override { layer_.reset(); }

  DosLayer& layer() { return *layer_; }
  Dos& dos() { return layer_->dos(); }
  const DosLayerTraits& traits() const { return layer_->traits; }

 private:
  std::unique_ptr<DosLayer> layer_;
};

}  // namespace sfx
