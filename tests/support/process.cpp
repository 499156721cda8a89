#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string_view>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace sfx::test {

namespace {

std::string Drain(int fd) {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  return text;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& directory,
                         const ProcessOptions& options) {
  const std::string& input = options.input;
  // A program that ends without reading all of its input must not take the test down with it.
  signal(SIGPIPE, SIG_IGN);
  // Everything the child needs is made before the fork: another thread may hold the allocator's lock.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> environment;
  for (char** setting = environ; *setting != nullptr; ++setting) {
    const std::string_view name(*setting, std::strcspn(*setting, "="));
    bool replaced = false;
    for (const std::string& added : options.environment) replaced |= added.starts_with(std::string(name) + "=");
    if (!replaced) environment.push_back(*setting);
  }
  for (const std::string& setting : options.environment) environment.push_back(const_cast<char*>(setting.c_str()));
  environment.push_back(nullptr);
  int in[2], out[2], err[2];
  // Closed on exec, so that a program started meanwhile by another thread does not hold them open.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // Its own process group, so that a timeout ends whatever the program started too.
    setpgid(0, 0);
    if (chdir(directory.c_str()) != 0) _exit(126);
    execvpe(args[0], args.data(), environment.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  std::thread feeder([&] {
    size_t done = 0;
    while (done < input.size()) {
      ssize_t wrote = write(in[1], input.data() + done, input.size() - done);
      if (wrote <= 0) break;
      done += static_cast<size_t>(wrote);
    }
    close(in[1]);
  });
  ProcessResult result;
  std::atomic<bool> ended = false;
  std::thread watchdog;
  if (options.timeoutSeconds > 0) {
    watchdog = std::thread([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
      while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!ended) {
        result.timedOut = true;
        kill(-child, SIGKILL);
      }
    });
  }
  std::thread errors([&] { result.err = Drain(err[0]); });
  result.out = Drain(out[0]);
  errors.join();
  feeder.join();
  int status = 0;
  waitpid(child, &status, 0);
  ended = true;
  if (watchdog.joinable()) watchdog.join();
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TempDir::TempDir() {
  char pattern[] = "/tmp/sfxtest.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool FileExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace sfx::test
