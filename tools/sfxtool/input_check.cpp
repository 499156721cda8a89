#include "input_check.h"

#include "file_io.h"
#include "pack/member_header.h"
#include "tool_error.h"

namespace sfx {

void CheckInputs(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    uint64_t size = ReadableFileSize(path);
    if (size > kMaxExpandedSize) {
      throw ToolError(path, std::to_string(size) + " bytes, larger than " +
                                std::to_string(kMaxExpandedSize) +
                                " bytes, the most a member can hold");
    }
  }
}

}  // namespace sfx
