#include "e2e/dos_batch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace sfx::e2e {

namespace fs = std::filesystem;

std::string DosPath(const std::string& root, const std::string& folder) {
  std::string path = fs::relative(folder, root).generic_string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return "\\" + path;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string Tail(const std::string& text) {
  return text.size() <= 2000 ? text : "..." + text.substr(text.size() - 2000);
}

namespace {

constexpr int kCommonStatuses = 16;  // 0 to 15

std::string StatusLines(int from, int to) {
  std::string lines;
  for (int level = from; level < to; ++level) {
    lines += "IF ERRORLEVEL " + std::to_string(level) + " SET E=" + std::to_string(level) + "\r\n";
  }
  return lines;
}

}  // namespace

std::string DosCaseLines(const std::string& root, const std::vector<Invocation>& runs) {
  const std::string data = root + "/" + kDosDataFolder;
  fs::create_directories(data);
  std::string batch;
  for (size_t i = 0; i < runs.size(); ++i) {
    const Invocation& run = runs[i];
    const std::string io = std::string("\\") + kDosDataFolder + "\\" + std::to_string(i);
    test::WriteFile(data + "/" + std::to_string(i) + ".KEY", run.keys);
    batch += "CD " + DosPath(root, run.folder) + "\r\n";
    batch += run.program;
    for (const std::string& argument : run.arguments) batch += " " + argument;
    batch += " <" + io + ".KEY >" + io + ".OUT\r\n";
    // IF ERRORLEVEL n holds for every status of n or more: the last one that holds sets the status.
    // A shell takes a while over each line, so the rare statuses above 15 are told apart in a batch
    // file of their own, called only for them.
    batch += "SET E=0\r\n" + StatusLines(1, kCommonStatuses);
    batch += "IF ERRORLEVEL " + std::to_string(kCommonStatuses) + " CALL \\" + kDosDataFolder + "\\HIGH.BAT\r\n";
    batch += "ECHO %E%>" + io + ".ST\r\n";
  }
  test::WriteFile(data + "/HIGH.BAT", StatusLines(kCommonStatuses, 256));
  return batch + "CD \\\r\n";
}

std::vector<Outcome> ReadDosOutcomes(const std::string& root, size_t runs, const std::string& whyNot,
                                     const std::string& output) {
  const std::string data = root + "/" + kDosDataFolder;
  std::vector<Outcome> outcomes(runs);
  for (size_t i = 0; i < runs; ++i) {
    const std::string io = data + "/" + std::to_string(i);
    if (!test::FileExists(io + ".ST")) {
      outcomes[i].failure = whyNot + "; its output:\n" + Tail(output);
      continue;
    }
    outcomes[i].console = test::ReadFile(io + ".OUT");
    outcomes[i].exitStatus = std::atoi(test::ReadFile(io + ".ST").c_str());
  }
  fs::remove_all(data);
  return outcomes;
}

}  // namespace sfx::e2e
