// The real stub on the host against archives made to do harm, links in the output directory, signals
// during an expansion and a disk that fills up.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "support/archive_builder.h"
#include "support/console_text.h"
#include "support/process.h"

namespace sfx {
namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::Finished;
using test::ReadFile;
using test::RunProcess;
using test::TempDir;
using test::WriteFile;

// Every file and link under root, as paths relative to it.
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    entries.insert(std::filesystem::relative(entry.path(), root).string());
  }
  return entries;
}

bool IsLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

class HostileRun : public ::testing::Test {
 protected:
  TempDir dir;
  std::string program = dir / "run/SETUP.EXE";

  void SetUp() override {
    mkdir((dir / "run").c_str(), 0755);
    mkdir((dir / "run/out").c_str(), 0755);
  }

  // The real stub with the archive appended: the bare stub already carries its own size as the
  // archive's offset.
  void MakeProgram(const std::vector<uint8_t>& archive) {
    std::string image = ReadFile(SFX_STUB_PATH);
    image.append(archive.begin(), archive.end());
    WriteFile(program, image);
    chmod(program.c_str(), 0755);
  }
};

TEST_F(HostileRun, NoStoredNameReachesOutsideTheOutputDirectory) {
  struct NameCase {
    std::string stored;
    std::string file;  // under out/, "" when the member is skipped
  };
  const NameCase cases[] = {
      {"..", ""},
      {"../X", "X"},
      {"X/../../Y", "Y"},
      {"C:\\EVIL", "EVIL"},
      {"\\ROOT", "ROOT"},
      {"/TMP/ABS", "ABS"},
      {"..\\..\\ABCDEFG", "ABCDEF"},  // 13 bytes, no NUL
      {"A\x1B]0;X\x07.TXT", "A_]0;X_.TXT"},
      {"\x82T\x90.TXT", "\xC3\xA9T\xC3\x89.TXT"},  // code page 437 in the name, UTF-8 on the host
  };
  for (const NameCase& c : cases) {
    std::filesystem::remove_all(dir / "run/out");
    mkdir((dir / "run/out").c_str(), 0755);
    test::MemberSpec member;
    member.name = c.stored;
    member.packed = member.expanded = Bytes("data");
    MakeProgram(ArchiveBuilder().Member(member).EndMarker().bytes());
    test::ProcessResult run = RunProcess({program, "out", "/W"}, dir / "run");
    std::set<std::string> expected = {"run", "run/SETUP.EXE", "run/out"};
    if (!c.file.empty()) expected.insert("run/out/" + c.file);
    EXPECT_EQ(Tree(dir.path()), expected) << c.stored;
    for (const char* rooted : {"/EVIL", "/ROOT", "/TMP/ABS", "/tmp/ABS"}) EXPECT_FALSE(Exists(rooted)) << c.stored;
    EXPECT_EQ(run.exitCode, c.file.empty() ? 1 : 0) << c.stored;
    // No control byte of a name reaches the console.
    for (unsigned char byte : run.out) {
      EXPECT_TRUE((byte >= 0x20 && byte != 0x7F) || byte == '\r' || byte == '\n' || byte == '\b') << c.stored;
    }
  }
}

TEST_F(HostileRun, ALinkOfAMembersNameIsNeverFollowed) {
  MakeProgram(ArchiveBuilder().Stored("A.TXT", Bytes("new")).EndMarker().bytes());
  WriteFile(dir / "target", "secret");
  struct LinkCase {
    std::string linkTo;
    std::vector<std::string> arguments;
    std::string keys;
  };
  const LinkCase cases[] = {
      {dir / "target", {"out", "/W"}, ""},
      {dir / "target", {"out"}, "y"},
      {dir / "target", {"out"}, "n"},
      {dir / "nowhere", {"out", "/W"}, ""},
      {dir / "nowhere", {"out"}, "y"},
  };
  for (const LinkCase& c : cases) {
    unlink((dir / "run/out/A.TXT").c_str());
    ASSERT_EQ(symlink(c.linkTo.c_str(), (dir / "run/out/A.TXT").c_str()), 0);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    test::ProcessResult run = RunProcess(argv, dir / "run", c.keys);
    EXPECT_EQ(ReadFile(dir / "target"), "secret") << c.linkTo << " " << c.keys;
    EXPECT_FALSE(Exists(dir / "nowhere")) << c.keys;
    EXPECT_TRUE(IsLink(dir / "run/out/A.TXT"));
    if (c.keys != "n") {
      EXPECT_EQ(run.exitCode, 1) << c.linkTo << " " << c.keys;
      EXPECT_NE(run.out.find("Could not open "), std::string::npos) << run.out;
    }
  }
}

TEST_F(HostileRun, AnOutputDirectoryThatIsALinkIsTheUsersChoice) {
  MakeProgram(ArchiveBuilder().Stored("A.TXT", Bytes("new")).EndMarker().bytes());
  mkdir((dir / "real").c_str(), 0755);
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "run/linked").c_str()), 0);
  test::ProcessResult run = RunProcess({program, "linked"}, dir / "run");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, Finished("A.TXT"));
  EXPECT_EQ(ReadFile(dir / "real/A.TXT"), "new");
}

// A packed size of 7FFFFFFFh passes the header test: the first pass must step 2 GB on, past the end
// of the file, not stay in the packed data, where these bytes read as an end marker followed by a
// damaged record.
TEST_F(HostileRun, APackedSizeNear2GbStepsPastTheEndOfTheFile) {
  test::MemberSpec huge;
  huge.name = "HUGE.BIN";
  huge.packed = {0x1A, 0x00, 'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 'c', 'o', 'r', 'd'};
  huge.expanded = huge.packed;
  std::vector<uint8_t> header = test::MemberHeaderBytes(huge);
  for (int i = 0; i < 4; ++i) header[15 + i] = i < 3 ? 0xFF : 0x7F;
  MakeProgram(ArchiveBuilder().Stored("A.TXT", Bytes("a")).Raw(header).Raw(huge.packed).bytes());
  test::ProcessResult run = RunProcess({program, "out"}, dir / "run");
  EXPECT_EQ(run.out.substr(0, Finished("A.TXT").size()), Finished("A.TXT"));
  EXPECT_EQ(ReadFile(dir / "run/out/A.TXT"), "a");
}

// About 30 MB, near the largest expanded size a header may give, from 236 KB of run coding: long
// enough to be caught in the middle.
test::MemberSpec LargeRunMember(const std::string& name) {
  test::MemberSpec member;
  member.method = 3;
  member.name = name;
  member.packed = {'A'};
  for (int i = 0; i < 118000; ++i) member.packed.insert(member.packed.end(), {0x90, 0xFF});
  member.expanded.assign(1 + 118000 * 254, 'A');
  return member;
}

pid_t Start(const std::vector<std::string>& argv, const std::string& directory, const std::string& input) {
  pid_t child = fork();
  if (child == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return child;
}

// The signal is sent as soon as the first large file appears. On a loaded machine it may land in a
// later member: each large file is then either complete or absent, never partial.
TEST_F(HostileRun, ASignalDuringAnExpansionLeavesNoPartialFile) {
  const std::vector<std::string> large = {"BIG1.BIN", "BIG2.BIN", "BIG3.BIN"};
  ArchiveBuilder archive;
  archive.Stored("KEEP.TXT", Bytes("new"));
  for (const std::string& name : large) archive.Member(LargeRunMember(name));
  MakeProgram(archive.EndMarker().bytes());
  const off_t fullSize = static_cast<off_t>(LargeRunMember("X").expanded.size());
  WriteFile(dir / "answers", "n");
  for (int signal : {SIGINT, SIGTERM}) {
    for (const std::string& name : large) unlink((dir / ("run/out/" + name)).c_str());
    WriteFile(dir / "run/out/KEEP.TXT", "old");
    pid_t child = Start({program, "out"}, dir / "run", dir / "answers");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Exists(dir / "run/out/BIG1.BIN")) {
      if (waitpid(child, nullptr, WNOHANG) == child) FAIL() << "ended before creating BIG1.BIN";
      if (std::chrono::steady_clock::now() > giveUp) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        FAIL() << "BIG1.BIN never appeared";
      }
    }
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended on its own: the members were too small to catch";
    EXPECT_EQ(WTERMSIG(status), signal);
    for (const std::string& name : large) {
      struct stat info;
      if (stat((dir / ("run/out/" + name)).c_str(), &info) == 0) EXPECT_EQ(info.st_size, fullSize) << name;
    }
    EXPECT_EQ(ReadFile(dir / "run/out/KEEP.TXT"), "old");  // declined, never opened
  }
}

TEST_F(HostileRun, ASignalDuringTheQuestionPutsTheTerminalBack) {
  MakeProgram(ArchiveBuilder().Stored("A.TXT", Bytes("new")).EndMarker().bytes());
  WriteFile(dir / "run/out/A.TXT", "old");
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir((dir / "run").c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), "out", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[256];
  while (shown.find("Overwrite it? [Y/N]:") == std::string::npos) {
    ssize_t got = read(terminal, buffer, sizeof buffer);
    ASSERT_GT(got, 0) << shown;
    shown.append(buffer, static_cast<size_t>(got));
  }
  // The prompt is out before the terminal is switched: wait for key mode.
  termios mode = {};
  for (int i = 0; i < 2000; ++i) {
    tcgetattr(terminal, &mode);
    if ((mode.c_lflag & ICANON) == 0) break;
    usleep(1000);
  }
  ASSERT_EQ(mode.c_lflag & ICANON, 0u);
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  ASSERT_EQ(tcgetattr(terminal, &mode), 0);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  close(terminal);
  EXPECT_EQ(ReadFile(dir / "run/out/A.TXT"), "old");
}

// A small file system of its own, where the machine lets the tests mount one.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    mkdir(path.c_str(), 0755);
    mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST_F(HostileRun, AFullDiskEndsTheRunWithStatusSevenAndNoPartialFile) {
  SmallDisk disk(dir / "run/small");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::vector<uint8_t> data(1 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 997);
  test::MemberSpec packed = LargeRunMember("RUNS.BIN");
  for (const std::vector<uint8_t>& archive :
       {ArchiveBuilder().Stored("DATA.BIN", data).Stored("B.TXT", Bytes("b")).EndMarker().bytes(),
        ArchiveBuilder().Member(packed).Stored("B.TXT", Bytes("b")).EndMarker().bytes()}) {
    MakeProgram(archive);
    test::ProcessResult run = RunProcess({program, "small"}, dir / "run");
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_NE(run.out.find("Disk full or write error\r\n"), std::string::npos) << run.out;
    EXPECT_TRUE(Tree(dir / "run/small").empty());
  }
}

}  // namespace
}  // namespace sfx
