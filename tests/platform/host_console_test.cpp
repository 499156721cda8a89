#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/host_dos.h"

namespace sfx {
namespace {

// Puts replacement in the place of a standard descriptor for the lifetime of the object.
class Redirection {
 public:
  Redirection(int target, int replacement) : target_(target) {
    std::fflush(stdout);
    saved_ = dup(target);
    dup2(replacement, target);
  }
  ~Redirection() {
    dup2(saved_, target_);
    close(saved_);
  }
  Redirection(const Redirection&) = delete;
  Redirection& operator=(const Redirection&) = delete;

 private:
  int target_;
  int saved_;
};

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    read = ends[0];
    write = ends[1];
  }
  ~Pipe() {
    CloseWrite();
    close(read);
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    write = -1;
  }
  // What has arrived so far, without waiting for more.
  std::string Available() const {
    std::string content;
    int flags = fcntl(read, F_GETFL);
    fcntl(read, F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = ::read(read, buffer, sizeof buffer)) > 0;) content.append(buffer, got);
    fcntl(read, F_SETFL, flags);
    return content;
  }
};

// A pseudo-terminal; the program's side is the slave.
struct Terminal {
  int master = -1;
  int slave = -1;
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
  }
  ~Terminal() {
    close(slave);
    close(master);
  }
  std::string Shown() const {
    std::string content;
    int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    char buffer[256];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) content.append(buffer, got);
    fcntl(master, F_SETFL, flags);
    return content;
  }
  tcflag_t LocalModes() const {
    termios settings = {};
    tcgetattr(slave, &settings);
    return settings.c_lflag;
  }
  // Waits until the program has taken the terminal out of line mode, then presses key. Should that
  // never happen, the key comes with an Enter so that the test fails instead of hanging.
  void PressKeyOnceInKeyMode(char key) const {
    for (int i = 0; i < 5000 && (LocalModes() & ICANON) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const char pressed[] = {key, '\n'};
    ssize_t count = (LocalModes() & ICANON) != 0 ? 2 : 1;
    EXPECT_EQ(write(master, pressed, count), count);
  }
};

// Sets the locale variables the console consults, and puts the process locale back afterwards.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* locale) { setenv("LC_ALL", locale, 1); }
  ~ScopedLocale() {
    unsetenv("LC_ALL");
    setlocale(LC_CTYPE, "C");
  }
};

void Output(Dos& dos, const std::string& bytes) {
  for (char byte : bytes) dos.CharacterOutput(static_cast<uint8_t>(byte));
}

TEST(HostConsole, BytesGoOutUnchangedWhenNotATerminal) {
  std::string bytes = "Expanding A.TXT \xB0\xB0\xDB\x08\r\n";
  std::string many(10000, '\xDB');
  for (int i = 0; i < 10000; ++i) many[i] = static_cast<char>(i * 7);
  Pipe out;
  {
    ScopedLocale locale("C.UTF-8");
    Redirection redirected(1, out.write);
    HostDos dos("", "");
    Output(dos, bytes);
    Output(dos, many);
  }
  out.CloseWrite();
  EXPECT_EQ(out.Available(), bytes + many);
}

TEST(HostConsole, TerminalShowsCp437GlyphsOnlyUnderAUtf8Locale) {
  struct Case {
    const char* locale;
    const char* shown;
  };
  const Case cases[] = {{"C.UTF-8", "\xE2\x96\x91\xE2\x96\x88" "A\x08"}, {"C", "\xB0\xDB" "A\x08"}};
  for (const Case& c : cases) {
    Terminal terminal;
    {
      ScopedLocale locale(c.locale);
      Redirection redirected(1, terminal.slave);
      HostDos dos("", "");
      Output(dos, "\xB0\xDB" "A\x08");
    }
    EXPECT_EQ(terminal.Shown(), c.shown) << c.locale;
  }
}

TEST(HostConsole, TerminateFlushesOutputAndEndsWithTheStatus) {
  Pipe out;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out.write, 1);
    HostDos dos("", "");
    Output(dos, "last words\r\n");
    dos.Terminate(7);
  }
  out.CloseWrite();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(out.Available(), "last words\r\n");
}

TEST(HostKeyboard, RedirectedInputGivesOneByteAtATimeEchoedAndThenNoMore) {
  Pipe in;
  Pipe out;
  ASSERT_EQ(write(in.write, "xY", 2), 2);
  in.CloseWrite();
  std::string beforeFirstKey;
  uint8_t keys[3] = {};
  bool got[3] = {};
  {
    Redirection input(0, in.read);
    Redirection output(1, out.write);
    HostDos dos("", "");
    Output(dos, " [Y/N]:");
    got[0] = dos.KeyboardInputWithEcho(keys[0]);
    beforeFirstKey = out.Available();
    got[1] = dos.KeyboardInputWithEcho(keys[1]);
    got[2] = dos.KeyboardInputWithEcho(keys[2]);
  }
  EXPECT_EQ(beforeFirstKey, " [Y/N]:");  // the prompt is out before the key is awaited
  EXPECT_TRUE(got[0]);
  EXPECT_EQ(keys[0], 'x');
  EXPECT_TRUE(got[1]);
  EXPECT_EQ(keys[1], 'Y');
  EXPECT_FALSE(got[2]);
  EXPECT_EQ(out.Available(), "xY");
}

TEST(HostKeyboard, TerminalGivesAKeyWithoutEnterAndOnlyOurEcho) {
  Terminal terminal;
  tcflag_t before = terminal.LocalModes();
  ASSERT_NE(before & ICANON, 0u);
  ASSERT_NE(before & ECHO, 0u);
  uint8_t key = 0;
  bool got = false;
  {
    ScopedLocale locale("C");
    Redirection input(0, terminal.slave);
    Redirection output(1, terminal.slave);
    HostDos dos("", "");
    std::thread presser([&terminal] { terminal.PressKeyOnceInKeyMode('y'); });
    got = dos.KeyboardInputWithEcho(key);
    presser.join();
  }
  EXPECT_TRUE(got);
  EXPECT_EQ(key, 'y');
  EXPECT_EQ(terminal.Shown(), "y");
  EXPECT_EQ(terminal.LocalModes(), before);
}

TEST(HostKeyboard, TerminalIsRestoredWhenASignalEndsTheProcessAtTheKey) {
  Terminal terminal;
  tcflag_t before = terminal.LocalModes();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(terminal.slave, 0);
    dup2(terminal.slave, 1);
    HostDos dos("", "");
    uint8_t key;
    dos.KeyboardInputWithEcho(key);
    _exit(0);
  }
  for (int i = 0; i < 5000 && (terminal.LocalModes() & ICANON) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(terminal.LocalModes() & ICANON, 0u);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(terminal.LocalModes(), before);
}

}  // namespace
}  // namespace sfx
