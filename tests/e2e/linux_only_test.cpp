// What only the Linux stub can be put through: signals during an expansion and during the question,
// a terminal, a disk that fills up, and a replaced file's permissions and exact times. These are the kSignals, kTerminal and kSmallDisk entries of
// platform_differences.cpp; every other end-to-end case is in the table (cases.cpp).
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
#include <functional>
#include <filesystem>
#include <set>

#include "support/archive_builder.h"
#include "support/process.h"

namespace sfx {
namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::ReadFile;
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

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

class LinuxOnlyRun : public ::testing::Test {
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

// About 30 MB, near the largest expanded size a header may give, from 236 KB of run coding: long
// enough to be caught in the middle.
test::TestMember LargeRunMember(const std::string& name) {
  test::TestMember member;
  member.method = 3;
  member.name = name;
  member.packed = {'A'};
  for (int i = 0; i < 118000; ++i) member.packed.insert(member.packed.end(), {0x90, 0xFF});
  member.expanded.assign(1 + 118000 * 254, 'A');
  return member;
}

pid_t Start(const std::vector<std::string>& argv, const std::string& directory, const std::string& input,
            const std::string& output = "/dev/null") {
  pid_t child = fork();
  if (child == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
// Sends the signal once ready() holds, and waits for the child. False when the child ended on its
// own first (the member was done before the signal could come); a child that never gets ready is
// killed and fails the test.
bool SignalWhenReady(pid_t child, int signal, const std::function<bool()>& ready, const char* what,
                     int& status) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!ready()) {
    if (waitpid(child, &status, WNOHANG) == child) return false;
    if (std::chrono::steady_clock::now() > giveUp) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      ADD_FAILURE() << what << " never appeared";
      return false;
    }
  }
  kill(child, signal);
  waitpid(child, &status, 0);
  return WIFSIGNALED(status);
}

TEST_F(LinuxOnlyRun, ASignalDuringAnExpansionLeavesNoPartialFile) {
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
    int status = 0;
    ASSERT_TRUE(SignalWhenReady(child, signal, [&] { return Exists(dir / "run/out/BIG1.BIN"); }, "BIG1.BIN", status))
        << "ended on its own: the members were too small to catch";
    EXPECT_EQ(WTERMSIG(status), signal);
    for (const std::string& name : large) {
      struct stat info;
      if (stat((dir / ("run/out/" + name)).c_str(), &info) == 0) {
        EXPECT_EQ(info.st_size, fullSize) << name;
      }
    }
    EXPECT_EQ(ReadFile(dir / "run/out/KEEP.TXT"), "old");  // declined, never opened
  }
}

// The lines of the members done before the signal reach a log file, and so does the start of the
// line of the member it interrupted, as in SETUP.EXE out /W > log.txt.
TEST_F(LinuxOnlyRun, ASignalKeepsWhatWasPrintedInTheLog) {
  ArchiveBuilder archive;
  std::string done;
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
    archive.Stored(name, Bytes("small"));
    done += "Expanding " + std::string(name) + " Finished. \n";
  }
  MakeProgram(archive.Member(LargeRunMember("BIG.BIN")).EndMarker().bytes());
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // On a busy machine the member may be complete before the signal is sent: such a run is made again.
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
      unlink((dir / "run/out/BIG.BIN").c_str());
      pid_t child = Start({program, "out", "/W"}, dir / "run", "/dev/null", dir / "log.txt");
      int status = 0;
      if (!SignalWhenReady(child, signal, [&] { return Exists(dir / "run/out/BIG.BIN"); }, "BIG.BIN", status)) {
        continue;
      }
      caught = true;
      EXPECT_EQ(WTERMSIG(status), signal);
      // The file is created just before its line begins: the signal may come in between.
      const std::string log = ReadFile(dir / "log.txt");
      EXPECT_TRUE(log == done + "Expanding BIG.BIN " || log == done) << signal << ": " << log;
    }
    EXPECT_TRUE(caught) << "the signal never came while the member was written";
  }
}

TEST_F(LinuxOnlyRun, ASignalDuringTheQuestionPutsTheTerminalBack) {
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
  // The question's line is ended, so that the shell's prompt starts on a line of its own.
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  // (The terminal shows the CR LF as CR CR LF: it adds a CR of its own to every line feed.)
  const std::string afterQuestion = shown.substr(shown.find("[Y/N]:") + 6);
  EXPECT_TRUE(afterQuestion == "\r\n" || afterQuestion == "\r\r\n") << afterQuestion;
  close(terminal);
  EXPECT_EQ(ReadFile(dir / "run/out/A.TXT"), "old");
}

// The times and permissions of a file, for comparing a file with itself later.
std::string Identity(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "<missing>";
  return std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + " " + std::to_string(info.st_size);
}

void WriteOldFile(const std::string& path) {
  WriteFile(path, "old bytes");
  chmod(path.c_str(), 0640);
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A file being replaced is left alone until its replacement is complete: a signal in the middle
// removes only the new file, which is written beside it.
TEST_F(LinuxOnlyRun, ASignalDuringAReplacementLeavesTheOldFile) {
  MakeProgram(ArchiveBuilder().Member(LargeRunMember("BIG.BIN")).EndMarker().bytes());
  for (int signal : {SIGINT, SIGTERM}) {
    // The member expands in milliseconds: on a busy machine the run may end before the signal is
    // sent, which shows nothing either way, so such a run is made again.
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
      WriteOldFile(dir / "run/out/BIG.BIN");
      const std::string before = Identity(dir / "run/out/BIG.BIN");
      pid_t child = Start({program, "out", "/W"}, dir / "run", "/dev/null");
      int status = 0;
      if (!SignalWhenReady(child, signal, [&] { return Tree(dir / "run/out").size() >= 2; }, "the new file",
                           status)) {
        continue;
      }
      caught = true;
      EXPECT_EQ(WTERMSIG(status), signal);
      EXPECT_EQ(ReadFile(dir / "run/out/BIG.BIN"), "old bytes");
      EXPECT_EQ(Identity(dir / "run/out/BIG.BIN"), before);
      EXPECT_EQ(Tree(dir / "run/out"), std::set<std::string>{"BIG.BIN"});
    }
    EXPECT_TRUE(caught) << "the signal never came while the member was written";
  }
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

TEST_F(LinuxOnlyRun, AFullDiskEndsTheRunWithStatusSevenAndNoPartialFile) {
  SmallDisk disk(dir / "run/small");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::vector<uint8_t> data(1 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 997);
  test::TestMember packed = LargeRunMember("RUNS.BIN");
  for (const std::vector<uint8_t>& archive :
       {ArchiveBuilder().Stored("DATA.BIN", data).Stored("B.TXT", Bytes("b")).EndMarker().bytes(),
        ArchiveBuilder().Member(packed).Stored("B.TXT", Bytes("b")).EndMarker().bytes()}) {
    MakeProgram(archive);
    test::ProcessResult run = test::RunProcess({program, "small"}, dir / "run");
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_NE(run.out.find("Disk full or write error\n"), std::string::npos) << run.out;
    EXPECT_TRUE(Tree(dir / "run/small").empty());
  }
}

// A member that fails, by its CRC or on a full disk, leaves the file it was to replace as it was.
TEST_F(LinuxOnlyRun, AFailedReplacementLeavesTheOldFile) {
  test::TestMember damaged;
  damaged.name = "DATA.BIN";
  damaged.packed = damaged.expanded = Bytes("new bytes");
  damaged.crcOverride = 0x1234;
  MakeProgram(ArchiveBuilder().Member(damaged).EndMarker().bytes());
  WriteOldFile(dir / "run/out/DATA.BIN");
  std::string before = Identity(dir / "run/out/DATA.BIN");
  test::ProcessResult run = test::RunProcess({program, "out", "/W"}, dir / "run");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadFile(dir / "run/out/DATA.BIN"), "old bytes");
  EXPECT_EQ(Identity(dir / "run/out/DATA.BIN"), before);
  EXPECT_EQ(Tree(dir / "run/out"), std::set<std::string>{"DATA.BIN"});

  SmallDisk disk(dir / "run/small");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  MakeProgram(ArchiveBuilder().Stored("DATA.BIN", std::vector<uint8_t>(1 << 20, 0x42)).EndMarker().bytes());
  WriteOldFile(dir / "run/small/DATA.BIN");
  before = Identity(dir / "run/small/DATA.BIN");
  run = test::RunProcess({program, "small", "/W"}, dir / "run");
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(ReadFile(dir / "run/small/DATA.BIN"), "old bytes");
  EXPECT_EQ(Identity(dir / "run/small/DATA.BIN"), before);
  EXPECT_EQ(Tree(dir / "run/small"), std::set<std::string>{"DATA.BIN"});
}

}  // namespace
}  // namespace sfx
