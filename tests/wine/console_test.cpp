// The Windows stub on a console, as wine gives it one on a terminal: what it shows, and Ctrl-C,
// which reaches it as a console event. The file of the member being written goes, a file it was to
// replace stays as it was, and the program ends with STATUS_CONTROL_C_EXIT. sfxtool.exe on Ctrl-C
// during create leaves no output and no temporary file.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

constexpr int kControlCExitStatus = 0xC000013A & 0xFF;  // what the host sees of STATUS_CONTROL_C_EXIT

struct TerminalRun {
  int status = -1;
  std::string console;
};

// Runs argv on a new terminal in folder; once its output holds `cue`, types `keys`.
TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& folder, const std::string& cue,
                          const std::string& keys) {
  int terminal;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("WINEDEBUG", "-all", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  TerminalRun run;
  bool typed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready = {terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // the program has ended and the terminal is closed
    run.console.append(buffer, static_cast<size_t>(got));
    if (!typed && run.console.find(cue) != std::string::npos) {
      typed = write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }
  }
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) kill(child, SIGKILL);
  waitpid(child, &status, 0);
  close(terminal);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A member large enough that Ctrl-C typed when its progress bar appears lands while it is written.
std::string MakeLargeArchive(const std::string& folder) {
  std::string bytes(30000000, '\0');
  uint32_t state = 1;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 24);
  }
  test::WriteFile(folder + "/BIG.BIN", bytes);
  test::ProcessResult made = test::RunProcess(
      {SFXTOOL_PATH, "create", "-q", "-m", "2", "--stub", SFX_WINDOWS_DIR "/sfxstub-win64.exe", "SETUP.EXE", "BIG.BIN"},
      folder);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  fs::remove(folder + "/BIG.BIN");
  return folder + "/SETUP.EXE";
}

TEST(WindowsInterrupt, ControlCKeepsTheOldFileAndLeavesNoPartOfTheNewOne) {
  test::TempDir folder;
  const std::string program = MakeLargeArchive(folder.path());
  fs::create_directory(folder.path() + "/out");
  test::WriteFile(folder.path() + "/out/BIG.BIN", "old");
  TerminalRun run = RunOnTerminal({"wine", program, "out", "/W"}, folder.path(), "Expanding BIG.BIN", "\x03");
  EXPECT_EQ(run.status, kControlCExitStatus) << run.console;
  EXPECT_EQ(run.console.find("Finished"), std::string::npos) << "Ctrl-C came too late to show anything";
  EXPECT_EQ(test::ReadFile(folder.path() + "/out/BIG.BIN"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() + "/out"), fs::directory_iterator()), 1);
}

TEST(WindowsInterrupt, ControlCAtTheQuestionEndsItsLine) {
  test::TempDir folder;
  const std::string program = MakeLargeArchive(folder.path());
  fs::create_directory(folder.path() + "/out");
  test::WriteFile(folder.path() + "/out/BIG.BIN", "old");
  TerminalRun run = RunOnTerminal({"wine", program, "out"}, folder.path(), "[Y/N]:", "\x03");
  EXPECT_EQ(run.status, kControlCExitStatus) << run.console;
  const size_t question = run.console.find("[Y/N]:");
  ASSERT_NE(question, std::string::npos);
  EXPECT_NE(run.console.find('\n', question), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("Expanding"), std::string::npos);
  EXPECT_EQ(test::ReadFile(folder.path() + "/out/BIG.BIN"), "old");
}

TEST(WindowsInterrupt, ControlCDuringCreateLeavesNoOutputAndNoTemporary) {
  test::TempDir folder;
  std::vector<std::string> command = {"wine", SFX_WINDOWS_DIR "/sfxtool.exe", "create", "-m", "best", "-j", "1",
                                      "out/SETUP.EXE"};
  // Text from a small alphabet, which every method packs: long enough to pack that Ctrl-C, typed
  // when the progress line shows its first share, comes while the output is written. (Wine's
  // terminal shows the line a character at a time, between cursor sequences.)
  for (uint32_t member = 0; member < 4; ++member) {
    std::string text(8000000, ' ');
    uint32_t state = member + 1;
    for (char& c : text) {
      state = state * 1103515245 + 12345;
      c = "abcdefgh \n"[(state >> 16) % 10];
    }
    const std::string name = "part" + std::to_string(member) + ".txt";
    test::WriteFile(folder.path() + "/" + name, text);
    command.push_back(name);
  }
  fs::create_directory(folder.path() + "/out");
  TerminalRun run = RunOnTerminal(command, folder.path(), "%", "\x03");
  EXPECT_EQ(run.status, kControlCExitStatus) << run.console;
  EXPECT_TRUE(fs::is_empty(folder.path() + "/out")) << run.console;
}

// On a console the question takes one key press, without Enter.
TEST(WindowsConsole, TheQuestionTakesOneKeyPressWithoutEnter) {
  test::TempDir folder;
  test::WriteFile(folder.path() + "/A.TXT", "new");
  test::ProcessResult made = test::RunProcess(
      {SFXTOOL_PATH, "create", "-q", "--stub", SFX_WINDOWS_DIR "/sfxstub-win64.exe", "SETUP.EXE", "A.TXT"},
      folder.path());
  ASSERT_EQ(made.exitCode, 0) << made.err;
  fs::create_directory(folder.path() + "/out");
  test::WriteFile(folder.path() + "/out/A.TXT", "old");
  TerminalRun run = RunOnTerminal({"wine", folder.path() + "/SETUP.EXE", "out"}, folder.path(), "[Y/N]:", "xy");
  // No Enter was typed: x is passed over, y answers. (Wine's terminal shows the typed keys as well
  // as the program's echo of them.)
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("Expanding A.TXT"), std::string::npos) << run.console;
  EXPECT_EQ(test::ReadFile(folder.path() + "/out/A.TXT"), "new");
}

// On a console the code page 437 characters show as themselves, a control byte as its glyph.
TEST(WindowsConsole, ShowsTheBarsBlocksAndTheGlyphsOfControlBytes) {
  test::TempDir folder;
  test::WriteFile(folder.path() + "/A.TXT", "text");
  test::ProcessResult made = test::RunProcess({SFXTOOL_PATH, "create", "-q", "--comment", "\x1b[2J\xc3\xa9t\xc3\xa9",
                                               "--stub", SFX_WINDOWS_DIR "/sfxstub-win64.exe", "SETUP.EXE", "A.TXT"},
                                              folder.path());
  ASSERT_EQ(made.exitCode, 0) << made.err;
  fs::create_directory(folder.path() + "/out");
  TerminalRun run = RunOnTerminal({"wine", folder.path() + "/SETUP.EXE", "out"}, folder.path(), "", "");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("\u2190[2J\u00e9t\u00e9"), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("Expanding A.TXT \u2591\u2591"), std::string::npos) << run.console;
  EXPECT_NE(run.console.find("\u2588"), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find('\x1b' + std::string("[2J")), std::string::npos);
}

}  // namespace
}  // namespace sfx
