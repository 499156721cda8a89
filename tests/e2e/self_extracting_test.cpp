// Real self-extracting files made by sfxtool, run as programs in temporary directories.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>

#include "support/console_text.h"
#include "support/process.h"

namespace sfx {
namespace {

using test::Finished;
using test::ReadFile;
using test::RunProcess;
using test::TempDir;
using test::WriteFile;

constexpr time_t kStamp = 1715000000;  // 2024-05-06 12:53:20 UTC, an even second

void WriteStamped(const std::string& path, const std::string& bytes) {
  WriteFile(path, bytes);
  struct timespec times[2] = {{kStamp, 0}, {kStamp, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

time_t ModificationTime(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

class SelfExtractingRun : public ::testing::Test {
 protected:
  TempDir dir;

  // Makes dir/run/NAME from files given as name and content, with sfxtool's options in front.
  std::string Make(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                   const std::vector<std::string>& options = {}) {
    mkdir((dir / "src").c_str(), 0755);
    mkdir((dir / "run").c_str(), 0755);
    std::vector<std::string> argv = {SFXTOOL_PATH, "create"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(dir / ("run/" + name));
    for (const auto& [file, content] : files) {
      WriteStamped(dir / ("src/" + file), content);
      argv.push_back(dir / ("src/" + file));
    }
    test::ProcessResult made = RunProcess(argv, dir.path());
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return dir / ("run/" + name);
  }
};

TEST_F(SelfExtractingRun, ExpandsEveryMemberWithItsBytesAndTime) {
  std::string binary(100000, '\0');
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 31 % 251);
  std::string program = Make("SETUP.EXE", {{"README.TXT", "read me\r\n"}, {"DATA.BIN", binary}});
  mkdir((dir / "run/out").c_str(), 0755);
  test::ProcessResult run = RunProcess({program, "out"}, dir / "run");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, Finished("README.TXT") + Finished("DATA.BIN"));
  EXPECT_EQ(ReadFile(dir / "run/out/README.TXT"), "read me\r\n");
  EXPECT_EQ(ReadFile(dir / "run/out/DATA.BIN"), binary);
  EXPECT_EQ(ModificationTime(dir / "run/out/DATA.BIN"), kStamp);
}

TEST_F(SelfExtractingRun, AsksBeforeReplacingAndEndOfInputAnswersNo) {
  std::string program = Make("SETUP.EXE", {{"A.TXT", "new"}});
  struct AnswerCase {
    std::string input;
    std::string echo;
    std::string content;
  };
  for (const AnswerCase& c : {AnswerCase{"y", "y", "new"}, AnswerCase{"n", "n", "old"},
                              AnswerCase{"", "", "old"}, AnswerCase{"xY", "xY", "new"}}) {
    WriteFile(dir / "run/a.txt", "old");  // matched whatever its case
    test::ProcessResult run = RunProcess({program}, dir / "run", c.input);
    std::string expected = "A.TXT exists.  Overwrite it? [Y/N]:" + c.echo + "\r\n";
    if (c.content == "new") expected += Finished("A.TXT");
    EXPECT_EQ(run.out, expected) << c.input;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "run/a.txt"), c.content);
    unlink((dir / "run/a.txt").c_str());
  }
}

TEST_F(SelfExtractingRun, NeverReplacesItselfNorFollowsALink) {
  std::string program = Make("SETUP.EXE", {{"SETUP.EXE", "inner"}, {"LINKED.TXT", "data"}});
  const std::string before = ReadFile(program);
  WriteFile(dir / "target", "keep");
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "run/LINKED.TXT").c_str()), 0);
  test::ProcessResult run = RunProcess({program, "/W"}, dir / "run");
  EXPECT_EQ(run.out, "Could not open SETUP.EXE\r\nCould not open LINKED.TXT\r\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadFile(program), before);
  EXPECT_EQ(ReadFile(dir / "target"), "keep");
}

TEST_F(SelfExtractingRun, EveryMethodExpands) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * i % 977) + " of the sample\n";
  for (const char* method : {"2", "3", "8", "9", "10", "11"}) {
    std::string program = Make("M" + std::string(method) + ".EXE", {{"TEXT.TXT", text}}, {"-m", method});
    test::ProcessResult run = RunProcess({program, "/W"}, dir / "run");
    EXPECT_EQ(run.exitCode, 0) << method;
    EXPECT_EQ(run.out, Finished("TEXT.TXT")) << method;
    EXPECT_EQ(ReadFile(dir / "run/TEXT.TXT"), text) << method;
  }
}

TEST_F(SelfExtractingRun, ShowsTheCommentsAtTheirPlaces) {
  std::string program =
      Make("SETUP.EXE", {{"A.TXT", "a"}, {"B.TXT", "b"}},
           {"--comment", "Caf\u00e9 \u2591\nSecond line", "--member-comment", "b.txt=About B"});
  test::ProcessResult run = RunProcess({program}, dir / "run");
  EXPECT_EQ(run.exitCode, 0);
  // UTF-8 text is stored in code page 437 with CR LF line ends.
  EXPECT_EQ(run.out, "Caf\x82 \xB0\r\nSecond line\r\n" + Finished("A.TXT") + "About B\r\n" + Finished("B.TXT"));
}

TEST_F(SelfExtractingRun, AMissingOutputDirectoryFailsEachMember) {
  std::string program = Make("SETUP.EXE", {{"A.TXT", "a"}});
  test::ProcessResult run = RunProcess({program, "C:\\NOWHERE\\", "/w"}, dir / "run");
  EXPECT_EQ(run.out, "Could not open C:\\NOWHERE\\A.TXT\r\n");
  EXPECT_EQ(run.exitCode, 1);
}

// A host path that begins with a slash is a directory, not a switch; a switch stays one, and so does
// a single component that names no directory.
TEST_F(SelfExtractingRun, AnAbsoluteHostDirectoryIsWhereTheFilesGo) {
  std::string program = Make("SETUP.EXE", {{"A.TXT", "new"}});
  mkdir((dir / "run/out").c_str(), 0755);
  struct ArgumentCase {
    std::vector<std::string> arguments;
    std::string landsIn;
  };
  const ArgumentCase cases[] = {
      {{dir / "run/out"}, "run/out"},
      {{dir / "run/out/", "/W"}, "run/out"},
      {{"/w", dir / "run/out"}, "run/out"},
      {{"/nosuchdir"}, "run"},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    unlink((dir / "run/out/A.TXT").c_str());
    unlink((dir / "run/A.TXT").c_str());
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    test::ProcessResult run = RunProcess(argv, dir / "run");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Finished("A.TXT"));
    EXPECT_EQ(ReadFile(dir / (c.landsIn + "/A.TXT")), "new");
  }
}

}  // namespace
}  // namespace sfx
