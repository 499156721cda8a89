// Runs the built sfxtool in a scratch directory of its own and keeps what it printed.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace sfx::tool_test {

using Bytes = std::vector<uint8_t>;

struct ToolRun {
  int status = -1;  // -1 when a signal ended it
  std::string out;
  std::string err;
  int signal = 0;  // the signal that ended it
};

inline Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadText(const std::filesystem::path& path) {
  Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

class ToolSandbox {
 public:
  ToolSandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sfxtool-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    std::filesystem::create_directory(root_ / "work");
  }
  ~ToolSandbox() { std::filesystem::remove_all(root_); }
  ToolSandbox(const ToolSandbox&) = delete;
  ToolSandbox& operator=(const ToolSandbox&) = delete;

  std::filesystem::path Path(const std::string& name) const { return root_ / "work" / name; }

  // A file with the given modification time, in seconds since 1970.
  void Write(const std::string& name, const std::string& contents, std::time_t mtime = 1614834367) {
    std::filesystem::create_directories(Path(name).parent_path());
    std::ofstream(Path(name), std::ios::binary) << contents;
    timespec times[2] = {{mtime, 0}, {mtime, 0}};
    utimensat(AT_FDCWD, Path(name).c_str(), times, 0);
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_ / "work")) {
      if (entry.is_regular_file()) {
        names.insert(entry.path().lexically_relative(root_ / "work").string());
      }
    }
    return names;
  }

  // sfxtool (the built one, or a copy at tool) with args, run in the work directory with TZ=UTC.
  ToolRun Run(const std::vector<std::string>& args, const std::string& tool = SFXTOOL_PATH) const {
    return Finish(Start(args, tool));
  }

  // Run in two steps, for a test that acts while the tool runs. The tool starts with the signals
  // that end a program taking their default course, whatever the test runner was given.
  pid_t Start(const std::vector<std::string>& args, const std::string& tool = SFXTOOL_PATH) const {
    std::string outPath = (root_ / "stdout").string();
    std::string errPath = (root_ / "stderr").string();
    pid_t child = fork();
    if (child == 0) {
      if (chdir((root_ / "work").c_str()) != 0) _exit(127);
      setenv("TZ", "UTC", 1);
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      sigset_t ending;
      sigemptyset(&ending);
      for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(signal, SIG_DFL);
        sigaddset(&ending, signal);
      }
      sigprocmask(SIG_UNBLOCK, &ending, nullptr);
      std::vector<char*> argv = {const_cast<char*>(tool.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(tool.c_str(), argv.data());
      _exit(127);
    }
    return child;
  }

  ToolRun Finish(pid_t child) const {
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(root_ / "stdout"), ReadText(root_ / "stderr"),
            WIFSIGNALED(status) ? WTERMSIG(status) : 0};
  }

 private:
  std::filesystem::path root_;
};

}  // namespace sfx::tool_test
