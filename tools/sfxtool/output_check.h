// The checks an output passes before create or attach writes it, so that a forgotten OUT operand
// or an OUT that is also an input never costs a file.
#pragma once

#include <string>
#include <vector>

namespace sfx {

// Throws ToolError when outPath is the same file as one of the inputs (by identity, whatever the
// paths), or when it exists and holds neither an archive nor a self-extracting file and force is
// not set. An existing archive or self-extracting file is replaced without force.
void CheckOutput(const std::string& outPath, const std::vector<std::string>& inputs, bool force);

}  // namespace sfx
