// Stand-ins for the program's standard streams in tests of the Linux layer: a pipe, a pseudo-terminal,
// and a redirection that puts either in the place of a standard descriptor.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace sfx {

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

}  // namespace sfx
