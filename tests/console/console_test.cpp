#include <gtest/gtest.h>

#include "console/ask_yes_no.h"
#include "console/error_report.h"
#include "console/exit_status.h"
#include "console/print.h"
#include "platform/fake/fake_dos.h"

namespace sfx {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  FakeDos dos;
  RunContext run{dos, StubFields{}};
};

TEST_F(ConsoleTest, PrintDecimalWritesDigitsOnly) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {10, "10"}, {1000000, "1000000"}, {0xFFFFFFFF, "4294967295"}};
  for (auto [number, text] : cases) {
    FakeDos fresh;
    RunContext each(fresh, StubFields{});
    PrintDecimal(each, number);
    EXPECT_EQ(fresh.Console(), text);
  }
}

TEST_F(ConsoleTest, ErrorTableMatchesTheLowByteAndSetsStatusSeven) {
  const std::pair<uint16_t, const char*> cases[] = {
      {15, "Invalid drive\r\n"},   {101, "Disk full or write error\r\n"},
      {100, "Disk read error\r\n"}, {0, "Disk Error\r\n"},
      {6, "Disk Error\r\n"},       {21, "Disk Error\r\n"},
      {0x0165, "Disk full or write error\r\n"}, {0x010F, "Invalid drive\r\n"},
  };
  for (auto [code, text] : cases) {
    FakeDos fresh;
    RunContext each(fresh, StubFields{});
    ReportDosError(each, code);
    EXPECT_EQ(fresh.Console(), text) << code;
    EXPECT_EQ(each.exitStatus, 7) << code;
  }
}

// The exit status only rises: 1 and 2 are set only over a lower status, 7 is stored over any.
TEST_F(ConsoleTest, ExitStatusRisesToOneAndTwoAndIsSetToSeven) {
  enum class Failure { kMember, kMemory, kDos };
  struct StatusCase {
    uint8_t before;
    Failure failure;
    uint8_t after;
  };
  const StatusCase cases[] = {
      {0, Failure::kMember, 1}, {1, Failure::kMember, 1}, {2, Failure::kMember, 2}, {7, Failure::kMember, 7},
      {0, Failure::kMemory, 2}, {1, Failure::kMemory, 2}, {2, Failure::kMemory, 2}, {7, Failure::kMemory, 7},
      {0, Failure::kDos, 7},    {1, Failure::kDos, 7},    {2, Failure::kDos, 7},    {7, Failure::kDos, 7},
      // Stored, not raised: a status above it would fall to it.
      {9, Failure::kDos, 7},
  };
  for (const StatusCase& c : cases) {
    FakeDos fresh;
    RunContext each(fresh, StubFields{});
    each.exitStatus = c.before;
    switch (c.failure) {
      case Failure::kMember: RaiseExitStatus(each, kStatusMemberFailed); break;
      case Failure::kMemory: RaiseExitStatus(each, kStatusNoMemory); break;
      case Failure::kDos: ReportDosError(each, 101); break;
    }
    EXPECT_EQ(each.exitStatus, c.after) << int(c.before) << " then failure " << int(c.failure);
  }
}

TEST_F(ConsoleTest, FailedOpenBelowSixNamesThePathAndRaisesStatusToOne) {
  const uint8_t path[] = "OUT\\MISSING.TXT";
  EXPECT_EQ(OpenForReading(run, path), kNoHandle);
  EXPECT_EQ(dos.Console(), "Could not open OUT\\MISSING.TXT\r\n");
  EXPECT_EQ(run.exitStatus, 1);

  dos.AddFile("LOCKED.TXT", {1}, /*readOnly=*/true);
  run.exitStatus = 7;
  EXPECT_EQ(CreateOutput(run, reinterpret_cast<const uint8_t*>("locked.txt")), kNoHandle);
  EXPECT_EQ(run.exitStatus, 7);  // only rises
}

TEST_F(ConsoleTest, FailedCreateFromSixOnGoesThroughTheErrorTable) {
  dos.FailCreate("A.TXT", 29);
  EXPECT_EQ(CreateOutput(run, reinterpret_cast<const uint8_t*>("A.TXT")), kNoHandle);
  EXPECT_EQ(dos.Console(), "Disk Error\r\n");
  EXPECT_EQ(run.exitStatus, 7);
}

TEST_F(ConsoleTest, AskYesNoEchoesEveryKeyUntilAnAnswer) {
  struct KeyCase {
    const char* keys;
    uint8_t answer;
    const char* console;
  };
  const KeyCase cases[] = {
      {"xqY", 1, " [Y/N]:xqY\r\n"},
      {"y", 1, " [Y/N]:y\r\n"},
      {"n", 0, " [Y/N]:n\r\n"},
      {"\rN", 0, " [Y/N]:\rN\r\n"},
      {"", 0, " [Y/N]:\r\n"},   // no more keys: no
      {"zz", 0, " [Y/N]:zz\r\n"},
  };
  for (const KeyCase& c : cases) {
    FakeDos fresh;
    RunContext each(fresh, StubFields{});
    fresh.PressKeys(c.keys);
    EXPECT_EQ(AskYesNo(each), c.answer) << c.keys;
    EXPECT_EQ(fresh.Console(), c.console);
  }
}

}  // namespace
}  // namespace sfx
