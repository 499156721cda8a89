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
#include <functional>
#include <string>

#include "support/process.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

constexpr int kControlCExitStatus = 0xC000013A & 0xFF;  // what the host sees of STATUS_CONTROL_C_EXIT

constexpr char kCloseQuestion[] = "Press any key to close this window.";

struct TerminalRun {
  int status = -1;
  std::string console;
  bool heldOpen = false;  // the program asked for a key before it closed its window
  std::string output;     // standard output, when it went to a file
};

struct Redirected {
  bool output = false;  // standard output to a file
  bool input = false;   // standard input from a pipe that stays open, so that a read would wait
};

// Runs argv on a new terminal in folder; once `ready` says so of the run so far, types `keys`. Asked
// for a key before it closes, it is given one.
TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& folder,
                          const std::function<bool(const TerminalRun&)>& ready, const std::string& keys,
                          Redirected redirected = {}) {
  const std::string outputFile = folder + "/stdout.log";
  int terminal;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("WINEDEBUG", "-all", 1);
    if (redirected.output && !freopen(outputFile.c_str(), "wb", stdout)) _exit(127);
    int neverEnds[2];
    if (redirected.input && (pipe(neverEnds) != 0 || dup2(neverEnds[0], 0) < 0)) _exit(127);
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
    pollfd waiting = {terminal, POLLIN, 0};
    if (poll(&waiting, 1, redirected.output ? 2 : 100) > 0) {
      char buffer[4096];
      ssize_t got = read(terminal, buffer, sizeof buffer);
      if (got <= 0) break;  // the program has ended and the terminal is closed
      run.console.append(buffer, static_cast<size_t>(got));
    }
    if (redirected.output) run.output = test::ReadFile(outputFile);
    if (!typed && ready(run)) {
      typed = write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }
    if (!run.heldOpen && run.console.find(kCloseQuestion) != std::string::npos) {
      run.heldOpen = write(terminal, "x", 1) == 1;
    }
  }
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) kill(child, SIGKILL);
  waitpid(child, &status, 0);
  close(terminal);
  if (redirected.output) run.output = test::ReadFile(outputFile);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Keys typed once the terminal shows `cue`.
TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const std::string& folder, const std::string& cue,
                          const std::string& keys, Redirected redirected = {}) {
  const auto shown = [&cue](const TerminalRun& run) { return run.console.find(cue) != std::string::npos; };
  return RunOnTerminal(argv, folder, shown, keys, redirected);
}

// A member large enough that Ctrl-C typed when its progress bar appears lands while it is written.
std::string MakeLargeArchive(const std::string& folder, const std::vector<std::string>& names = {"BIG.BIN"}) {
  std::string bytes(30000000, '\0');
  uint32_t state = 1;
  for (char& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 24);
  }
  std::vector<std::string> command = {SFXTOOL_PATH, "create", "-q", "-m", "2", "--stub",
                                      SFX_WINDOWS_DIR "/sfxstub-win64.exe", "SETUP.EXE"};
  for (const std::string& name : names) {
    test::WriteFile(folder + "/" + name, bytes);
    command.push_back(name);
  }
  test::ProcessResult made = test::RunProcess(command, folder);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  for (const std::string& name : names) fs::remove(folder + "/" + name);
  return folder + "/SETUP.EXE";
}

TEST(WindowsInterrupt, ControlCKeepsTheOldFileAndLeavesNoPartOfTheNewOne) {
  test::TempDir folder;
  const std::string program = MakeLargeArchive(folder.path());
  fs::create_directory(folder.path() + "/out");
  // On a busy machine the member may be complete before Ctrl-C arrives: such a run is made again.
  TerminalRun run;
  for (int attempt = 0; attempt < 5; ++attempt) {
    test::WriteFile(folder.path() + "/out/BIG.BIN", "old");
    run = RunOnTerminal({"wine", program, "out", "/W"}, folder.path(), "Expanding BIG.BIN", "\x03");
    if (run.console.find("Finished") == std::string::npos) break;
  }
  EXPECT_EQ(run.status, kControlCExitStatus) << run.console;
  EXPECT_EQ(run.console.find("Finished"), std::string::npos) << "Ctrl-C came too late to show anything";
  EXPECT_EQ(test::ReadFile(folder.path() + "/out/BIG.BIN"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() + "/out"), fs::directory_iterator()), 1);
}

// Output redirected to a file: what the program printed before Ctrl-C is in the file. Ctrl-C comes
// once the first member's file appears, and may land in any of the three.
TEST(WindowsInterrupt, ControlCKeepsWhatWasPrintedInARedirectedOutput) {
  test::TempDir folder;
  const std::string program = MakeLargeArchive(folder.path(), {"BIG1.BIN", "BIG2.BIN", "BIG3.BIN"});
  fs::create_directory(folder.path() + "/out");
  const std::string out = folder.path() + "/out";
  const auto writing = [&out](const TerminalRun&) { return !fs::is_empty(out); };
  TerminalRun run = RunOnTerminal({"wine", program, "out", "/W"}, folder.path(), writing, "\x03", {.output = true});
  EXPECT_EQ(run.status, kControlCExitStatus) << run.console;
  std::string lines;
  bool printed = false;
  for (const char* name : {"BIG1.BIN", "BIG2.BIN", "BIG3.BIN"}) {
    printed = printed || run.output == lines + "Expanding " + name + " ";
    lines += "Expanding " + std::string(name) + " Finished. \r\n";
  }
  EXPECT_TRUE(printed) << run.output;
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

std::string MakeSmallArchive(const std::string& folder) {
  test::WriteFile(folder + "/A.TXT", "text");
  test::ProcessResult made = test::RunProcess(
      {SFXTOOL_PATH, "create", "-q", "--stub", SFX_WINDOWS_DIR "/sfxstub-win64.exe", "SETUP.EXE", "A.TXT"}, folder);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return folder + "/SETUP.EXE";
}

// Wine's console on a terminal is made for the program alone, as the console of a program started
// from Explorer is: the program asks for a key before it ends, but not when its input or output is
// not that console. Redirected, the output holds the text without the bar.
TEST(WindowsConsole, AsksForAKeyBeforeClosingOnlyAConsoleOfItsOwn) {
  struct Case {
    const char* name;
    Redirected redirected;
    bool asks;
  };
  const Case cases[] = {
      {"console", {}, true},
      {"output redirected", {.output = true}, false},
      {"input redirected", {.input = true}, false},
  };
  for (const Case& c : cases) {
    test::TempDir folder;
    const std::string program = MakeSmallArchive(folder.path());
    TerminalRun run = RunOnTerminal({"wine", program, "out"}, folder.path(), "", "", c.redirected);
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.console;
    EXPECT_EQ(run.heldOpen, c.asks) << c.name << ": " << run.console;
    if (c.asks) {
      // The question comes last, after everything else the program printed.
      const size_t question = run.console.find(kCloseQuestion);
      EXPECT_LT(run.console.find("Could not open out\\A.TXT"), question) << run.console;
    }
    if (c.redirected.output) {
      EXPECT_EQ(run.output, "Could not open out\\A.TXT\r\n");
    }
  }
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
