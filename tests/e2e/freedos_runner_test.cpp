// The FreeDOS runner tells a run apart from one that could not be made, and under Bochs an access
// past a segment's limit ends the boot with Bochs's report: the 30-byte program below reads the byte
// at DS:10000h through a 32-bit offset, which QEMU lets through and Bochs faults on.
#include "e2e/freedos_runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace sfx::e2e {
namespace {

using namespace std::string_literals;

// mov ebx,10000h; mov al,[ebx]; then prints "survived" and ends with status 0.
const std::string kReadPastTheSegment =
    "\x66\xbb\x00\x00\x01\x00\x67\x8a\x03\xb4\x09\xba\x15\x01\xcd\x21\xb8\x00\x4c\xcd\x21survived$"s;

std::vector<Outcome> RunPastTheSegment(FreeDosRunner::Emulator emulator, const std::string& drive) {
  std::filesystem::create_directories(drive + "/C001");
  test::WriteFile(drive + "/C001/LIMIT.COM", kReadPastTheSegment);
  FreeDosRunner runner(Platform::kFreeDos, SFX_STUB_DIR "/sfxstub-dos.exe", emulator);
  if (!runner.unavailable().empty()) return {};
  return runner.Run(drive, {{drive + "/C001", "LIMIT.COM", {}, ""}});
}

TEST(FreeDosRunnerTest, QemuLetsAnAccessPastASegmentThrough) {
  test::TempDir drive;
  std::vector<Outcome> outcomes = RunPastTheSegment(FreeDosRunner::Emulator::kQemu, drive.path());
  if (outcomes.empty()) GTEST_SKIP() << "build not available";
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].failure, "");
  EXPECT_EQ(outcomes[0].console, "survived");
  EXPECT_EQ(outcomes[0].exitStatus, 0);
}

TEST(FreeDosRunnerTest, BochsEndsOnAnAccessPastASegmentAndSaysSo) {
  test::TempDir drive;
  std::vector<Outcome> outcomes = RunPastTheSegment(FreeDosRunner::Emulator::kBochs, drive.path());
  if (outcomes.empty()) GTEST_SKIP() << "build not available";
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_NE(outcomes[0].failure.find("the FreeDOS boot under Bochs failed"), std::string::npos) << outcomes[0].failure;
  EXPECT_NE(outcomes[0].failure.find("read beyond limit"), std::string::npos) << outcomes[0].failure;
}

}  // namespace
}  // namespace sfx::e2e
