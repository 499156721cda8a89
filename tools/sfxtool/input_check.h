// The check every file given to create passes before anything is packed, so that a long run never
// ends on a file that was missing from the start.
#pragma once

#include <string>
#include <vector>

namespace sfx {

// Every input can be opened for reading, is a regular file and fits in a member. Throws ToolError
// naming the first file that does not.
void CheckInputs(const std::vector<std::string>& paths);

}  // namespace sfx
