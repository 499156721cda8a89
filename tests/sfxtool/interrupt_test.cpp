// A signal that ends create while it writes: the temporary output goes, no output appears, and the
// tool ends by that signal. On several threads the signal may come to any of them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "sfxtool/tool_runner.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;
using tool_test::ToolSandbox;

// Text from a small alphabet, which every method packs, so that packing these members takes long
// enough for the signal to come while the temporary output is being written.
std::string PackableText(uint32_t seed, size_t size) {
  std::string text(size, ' ');
  for (char& c : text) {
    seed = seed * 1103515245 + 12345;
    c = "abcdefgh \n"[(seed >> 16) % 10];
  }
  return text;
}

// Waits until folder holds an entry, while the tool runs; false when it ended first or never made one.
bool WaitForEntry(const fs::path& folder, pid_t tool) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!fs::is_empty(folder)) return true;
    int status;
    if (waitpid(tool, &status, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct InterruptCase {
  const char* name;
  int signal;
  const char* jobs;
};

class CreateInterrupted : public testing::TestWithParam<InterruptCase> {};

TEST_P(CreateInterrupted, LeavesNothingBehindAndEndsByTheSignal) {
  const auto [name, signal, jobs] = GetParam();
  ToolSandbox box;
  std::vector<std::string> args = {"create", "-q", "-m", "best", "-j", jobs, "out/SETUP.EXE"};
  for (uint32_t member = 0; member < 4; ++member) {
    const std::string input = "part" + std::to_string(member) + ".txt";
    box.Write(input, PackableText(member + 1, 8000000));
    args.push_back(input);
  }
  fs::create_directory(box.Path("out"));
  const pid_t tool = box.Start(args);
  const bool writing = WaitForEntry(box.Path("out"), tool);
  if (writing) kill(tool, signal);
  const tool_test::ToolRun run = box.Finish(tool);
  ASSERT_TRUE(writing) << "the tool made no temporary output, or finished first: " << run.err;
  EXPECT_EQ(run.signal, signal) << "status " << run.status << ": " << run.err;
  EXPECT_TRUE(fs::is_empty(box.Path("out")));
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, CreateInterrupted,
                         testing::Values(InterruptCase{"IntOnOneThread", SIGINT, "1"},
                                         InterruptCase{"TermOnOneThread", SIGTERM, "1"},
                                         InterruptCase{"HupOnOneThread", SIGHUP, "1"},
                                         InterruptCase{"IntOnFourThreads", SIGINT, "4"},
                                         InterruptCase{"TermOnFourThreads", SIGTERM, "4"}),
                         [](const testing::TestParamInfo<InterruptCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sfx
