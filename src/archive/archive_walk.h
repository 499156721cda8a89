// The main flow between start-up and termination: memory, the own file, a quiet first pass to the
// end marker and the archive comment, then the members one by one.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

// The path under which the own file is opened: SelfName under DOS 2, otherwise the program's path
// behind the environment strings.
const uint8_t* FindOwnPath(RunContext& run);

// Steps over every member header to the end marker, then hands the first handle over as the record
// stream and shows the archive comment.
void FirstPass(RunContext& run);

void RunArchive(RunContext& run, const uint8_t* prefix);

}  // namespace sfx
