// The commands of sfxtool; each takes the arguments after its name and returns the exit status.
// Failures are thrown as ToolError.
#pragma once

#include <span>
#include <string>

namespace sfx {

int RunCreate(std::span<const std::string> args);
int RunAttach(std::span<const std::string> args);
int RunList(std::span<const std::string> args);
int RunTest(std::span<const std::string> args);
int RunExtract(std::span<const std::string> args);
int RunScan(std::span<const std::string> args);

}  // namespace sfx
