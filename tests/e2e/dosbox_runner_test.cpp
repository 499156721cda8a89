// A DOSBox that is missing or that ends without running the batch fails every case, saying why:
// never an empty console and a made-up status that a case could mistake for a run.
#include "e2e/dosbox_runner.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/process.h"

namespace sfx::e2e {
namespace {

class DosboxRunnerTest : public ::testing::Test {
 protected:
  test::TempDir tools, drive;
  std::string savedPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";

  void TearDown() override { setenv("PATH", savedPath.c_str(), 1); }

  std::vector<Outcome> RunOneCase() {
    mkdir((drive / "C001").c_str(), 0755);
    DosboxRunner runner(Platform::kDos, SFX_STUB_PATH);
    return runner.Run(drive.path(), {{drive / "C001", "SETUP.EXE", {"/W"}, "y"}});
  }
};

TEST_F(DosboxRunnerTest, WithoutDosboxEveryCaseFailsSayingSo) {
  setenv("PATH", tools.path().c_str(), 1);
  std::vector<Outcome> outcomes = RunOneCase();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_NE(outcomes[0].failure.find("dosbox is not installed"), std::string::npos) << outcomes[0].failure;
}

TEST_F(DosboxRunnerTest, ADosboxThatRunsNothingFailsEveryCaseWithItsOutput) {
  test::WriteFile(tools / "dosbox", "#!/bin/sh\necho cannot open the display\n");
  chmod((tools / "dosbox").c_str(), 0755);
  setenv("PATH", (tools.path() + ":" + savedPath).c_str(), 1);
  std::vector<Outcome> outcomes = RunOneCase();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_NE(outcomes[0].failure.find("DOSBox ended before this case ran"), std::string::npos);
  EXPECT_NE(outcomes[0].failure.find("cannot open the display"), std::string::npos) << outcomes[0].failure;
}

}  // namespace
}  // namespace sfx::e2e
