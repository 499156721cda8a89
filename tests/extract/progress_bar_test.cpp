#include "extract/progress_bar.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_dos.h"

namespace sfx {
namespace {

TEST(ShowProgress, DrawsTheCellsDueAndOnlyGrows) {
  struct Step {
    uint32_t total;
    uint32_t done;
    uint16_t cells;
  };
  const Step cases[] = {
      {0, 0, 10},         {48792, 24396, 5}, {48792, 48792, 10}, {70000, 69999, 9},
      {100, 250, 10},     {100, 9, 0},       {0xFFFFFFFF, 0x7FFFFFFF, 4}, {30081023, 29000000, 9},
  };
  for (const Step& c : cases) {
    FakeDos dos;
    RunContext run(dos, StubFields{});
    uint16_t drawn = 0;
    ShowProgress(run, &drawn, kProgressWidth, c.total, c.done);
    EXPECT_EQ(drawn, c.cells) << c.total << " " << c.done;
    EXPECT_EQ(dos.Console(), std::string(c.cells, '\xDB'));
  }
}

TEST(ShowProgress, WritesOnlyTheNewCellsAndEraseGoesBackOverThem) {
  FakeDos dos;
  RunContext run(dos, StubFields{});
  DrawProgressFrame(run);
  uint16_t drawn = 0;
  ShowProgress(run, &drawn, kProgressWidth, 1000, 300);
  ShowProgress(run, &drawn, kProgressWidth, 1000, 300);
  ShowProgress(run, &drawn, kProgressWidth, 1000, 700);
  EraseProgress(run, drawn);
  EXPECT_EQ(dos.Console(), std::string(10, '\xB0') + std::string(10, '\b') + std::string(7, '\xDB') +
                               std::string(7, '\b'));
}

// A layer that leaves the bar out (output to a file) leaves out every byte of it.
TEST(ShowProgress, EveryByteOfTheBarGoesThroughTheBarsOwnOutput) {
  FakeDos dos;
  dos.LeaveOutProgressBar();
  RunContext run(dos, StubFields{});
  DrawProgressFrame(run);
  uint16_t drawn = 0;
  ShowProgress(run, &drawn, kProgressWidth, 1000, 700);
  EraseProgress(run, drawn);
  EXPECT_EQ(drawn, 7);
  EXPECT_EQ(dos.Console(), "");
}

}  // namespace
}  // namespace sfx
