// The check every file given to create passes before anything is packed, so that a long run never
// ends on a file that was missing from the start.
#pragma once

#include <string>
#include <vector>

namespace sfx {

// Every member file can be opened for reading, is a regular file and fits in a member, and every
// other file (a comment file) can be read. Throws one ToolError naming every file that fails, a line
// for each.
void CheckInputs(const std::vector<std::string>& memberFiles,
                 const std::vector<std::string>& otherFiles);

}  // namespace sfx
