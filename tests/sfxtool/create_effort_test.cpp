/*
 * Checks how the effort level and the thread count affect the archives create writes: threads must
 * not change a single byte, and higher levels must give smaller files. The fixture fills a sandbox
 * with 17 reproducible members, and its Create runs the tool over inputs_, verifies the archive
 * with the test command and returns its bytes for comparison. A test may replace inputs_ before it
 * calls Create.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pack/archive_reader.h"
#include "sfxtool/tool_runner.h"

namespace sfx {
namespace {

using tool_test::Bytes;
using tool_test::ReadBytes;
using tool_test::ToolSandbox;

std::string Text(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"member ", "window ", "the ", "of ", "archive ", "tree ", "\n"};
  // The C++ standard fixes the output of mt19937 for a given seed, so the same arguments give the
  // same text in every run.
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  // The loop stops at or past size, so this cuts the last word to make the length exact.
  text.resize(size);
  return text;
}

// Members of every kind best and the levels treat apart: empty, tiny, sampled text, noise, runs.
class CreateEffortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(1);
    std::string noise(300000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string runs;
    // Each character sets its own run length, from 1 to 64: 'm' is 109, 109 & 63 is 45, so it is
    // repeated 46 times.
    for (char c : Text(20000, 2)) runs.append(1 + (static_cast<unsigned char>(c) & 63), c);
    box_.Write("empty", "");
    box_.Write("one", "x");
    box_.Write("text.txt", Text(400000, 3));
    box_.Write("noise.bin", noise);
    box_.Write("runs.bin", runs);
    // Sizes climb from 100 to 11067 bytes, each file with its own seed.
    for (int i = 0; i < 12; ++i) box_.Write("small" + std::to_string(i), Text(100 + 997 * i, 10 + i));
    inputs_ = {"empty", "one", "text.txt", "noise.bin", "runs.bin"};
    for (int i = 0; i < 12; ++i) inputs_.push_back("small" + std::to_string(i));
  }

  Bytes Create(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"create", "--archive-only", "--comment", "end"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("out.arc");
    args.insert(args.end(), inputs_.begin(), inputs_.end());
    auto run = box_.Run(args);
    // A fatal ASSERT cannot be used in a function that returns a value, so after a failed run the
    // caller still gets whatever out.arc holds.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(box_.Run({"test", "-q", "out.arc"}).status, 0);
    return ReadBytes(box_.Path("out.arc"));
  }

  ToolSandbox box_;
  std::vector<std::string> inputs_;
};

TEST_F(CreateEffortTest, WritesTheSameBytesOnAnyNumberOfThreads) {
  const std::vector<std::vector<std::string>> choices = {{"-1"}, {"-6"}, {"-9"}, {"-m", "11"}};
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.back());
    auto with = [&](std::vector<std::string> jobs) {
      jobs.insert(jobs.begin(), choice.begin(), choice.end());
      return Create(jobs);
    };
    const Bytes alone = with({"-j", "1"});
    EXPECT_EQ(with({"-j", "3"}), alone);
    // 64 threads are more than the 17 members; the empty list below leaves the count to the tool's
    // default.
    EXPECT_EQ(with({"-j64"}), alone);
    EXPECT_EQ(with({}), alone);
  }
}

TEST_F(CreateEffortTest, SplitsALargeMemberAmongTheThreadsTheSameWay) {
  box_.Write("large.txt", Text(5 << 20, 4));
  // With only two members, 4 and 16 threads outnumber them, so the byte comparison covers work
  // shared inside the 5 MiB one.
  inputs_ = {"large.txt", "one"};
  const Bytes alone = Create({"-j", "1"});
  EXPECT_EQ(Create({"-j", "4"}), alone);
  EXPECT_EQ(Create({"-j", "16"}), alone);
}

TEST_F(CreateEffortTest, PacksSmallerAtHigherLevelsAndTheLastLevelGivenCounts) {
  const size_t fastest = Create({"-m", "11", "-1"}).size();
  const size_t usual = Create({"-m", "11"}).size();
  EXPECT_LT(usual, fastest);
  EXPECT_LT(Create({"-m", "11", "-9"}).size(), usual);
  // Equal sizes show two things at once: -6 overrides the earlier -9, and -6 packs as small as
  // giving no level.
  EXPECT_EQ(Create({"-m", "11", "-9", "-6"}).size(), usual);

  const ArchiveReadResult best = ReadArchive(Create({}));
  // Guards the index below; noise.bin is the fourth name in inputs_, hence members[3].
  ASSERT_EQ(best.archive.members.size(), inputs_.size());
  EXPECT_EQ(best.archive.members[3].header.method, 2);  // noise stays stored
}

TEST_F(CreateEffortTest, RefusesABadThreadCountAndWritesNothing) {
  // "2x" has a valid number in front, "-3" looks like an option but is still read as the value of
  // -j, and "100000" is above the limit of 1024.
  for (const std::string jobs : {"0", "x", "2x", "-3", "100000"}) {
    SCOPED_TRACE(jobs);
    auto run = box_.Run({"create", "-j", jobs, "out.exe", "one"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("-j must be 1 to 1024, not " + jobs), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(box_.Path("out.exe")));
  }
}

}  // namespace
}  // namespace sfx
