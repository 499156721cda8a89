#include "input_check.h"

#include <utility>

#include "file_io.h"
#include "pack/member_header.h"
#include "tool_error.h"

namespace sfx {

void CheckInputs(const std::vector<std::string>& memberFiles,
                 const std::vector<std::string>& otherFiles) {
  std::vector<std::pair<std::string, std::string>> failures;  // path and reason
  auto check = [&](const std::string& path, bool member) {
    try {
      uint64_t size = ReadableFileSize(path);
      if (member && size > kMaxExpandedSize) {
        failures.emplace_back(path, std::to_string(size) + " bytes, larger than " +
                                        std::to_string(kMaxExpandedSize) +
                                        " bytes, the most a member can hold");
      }
    } catch (const ToolError& error) {
      failures.emplace_back(error.Subject(), error.what());
    }
  };
  for (const std::string& path : memberFiles) check(path, true);
  for (const std::string& path : otherFiles) check(path, false);
  if (failures.empty()) return;
  // One message, each line in the usual form, so that one run shows every file to mend.
  std::string message = failures.front().second;
  for (size_t i = 1; i < failures.size(); ++i) {
    message += "\nsfxtool: " + failures[i].first + ": " + failures[i].second;
  }
  throw ToolError(failures.front().first, message);
}

}  // namespace sfx
