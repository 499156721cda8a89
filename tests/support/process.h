// Runs a program in a chosen directory with chosen standard input, capturing standard output and
// standard error, for end-to-end tests; and a temporary directory that removes itself.
#pragma once

#include <string>
#include <vector>

namespace sfx::test {

struct ProcessResult {
  int exitCode = -1;  // 128 + the signal's number when a signal ended the program
  bool timedOut = false;
  std::string out;
  std::string err;
};

struct ProcessOptions {
  std::string input;
  std::vector<std::string> environment;  // NAME=VALUE, added to this process's own environment
  int timeoutSeconds = 0;                // 0: wait as long as it takes; else killed after this long
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& directory,
                         const ProcessOptions& options);

inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& directory,
                                const std::string& input = "") {
  return RunProcess(argv, directory, ProcessOptions{input, {}, 0});
}

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace sfx::test
