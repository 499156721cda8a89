// The FreeDOS runner reads back every run's console and exit status, the rare ones above 15 too, and
// under Bochs an access past a segment's limit ends the boot with Bochs's report: the 30-byte program
// below reads the byte at DS:10000h through a 32-bit offset, which QEMU lets through and Bochs
// faults on.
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

// mov ax,4CC8h; int 21h: ends with status 200.
const std::string kStatus200 = "\xb8\xc8\x4c\xcd\x21";

std::vector<Outcome> RunBoth(FreeDosRunner& runner, const std::string& drive) {
  std::filesystem::create_directories(drive + "/C001");
  test::WriteFile(drive + "/C001/LIMIT.COM", kReadPastTheSegment);
  test::WriteFile(drive + "/C001/STATUS.COM", kStatus200);
  return runner.Run(drive, {{drive + "/C001", "STATUS.COM", {}, ""}, {drive + "/C001", "LIMIT.COM", {}, ""}});
}

TEST(FreeDosRunnerTest, QemuRunsEveryProgramAndLetsAnAccessPastASegmentThrough) {
  FreeDosRunner runner(Platform::kFreeDos, SFX_STUB_DIR "/sfxstub-dos.exe", FreeDosRunner::Emulator::kQemu);
  if (!runner.unavailable().empty()) GTEST_SKIP() << "build not available: " << runner.unavailable();
  test::TempDir drive;
  std::vector<Outcome> outcomes = RunBoth(runner, drive.path());
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].failure, "");
  EXPECT_EQ(outcomes[0].exitStatus, 200);
  EXPECT_EQ(outcomes[1].failure, "");
  EXPECT_EQ(outcomes[1].console, "survived");
  EXPECT_EQ(outcomes[1].exitStatus, 0);
}

TEST(FreeDosRunnerTest, BochsEndsOnAnAccessPastASegmentAndSaysSo) {
  FreeDosRunner runner(Platform::kFreeDos, SFX_STUB_DIR "/sfxstub-dos.exe", FreeDosRunner::Emulator::kBochs);
  if (!runner.unavailable().empty()) GTEST_SKIP() << "build not available: " << runner.unavailable();
  test::TempDir drive;
  std::vector<Outcome> outcomes = RunBoth(runner, drive.path());
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_NE(outcomes[1].failure.find("the FreeDOS boot under Bochs failed"), std::string::npos) << outcomes[1].failure;
  EXPECT_NE(outcomes[1].failure.find("read beyond limit"), std::string::npos) << outcomes[1].failure;
}

}  // namespace
}  // namespace sfx::e2e
