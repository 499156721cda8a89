// create's effort options: the compression level -1 to -9 and the number of packing threads -j N.
#pragma once

#include <array>

#include "options.h"

namespace sfx {

// -1 to -9 as flags (the last one given counts), and -j N.
extern const std::array<OptionDefinition, 10> kPackEffortOptions;

// The level given last, or the default level.
int CompressionLevel(const ParsedArgs& parsed);

// -j N, 1 or more; by default the number of processors. Throws ToolError for anything else.
unsigned JobCount(const ParsedArgs& parsed);

}  // namespace sfx
