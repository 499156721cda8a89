// One member into one file under the output prefix: the method check, the overwrite question, the
// create, the expansion, the stored date and time, and the delete when the expansion failed.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

void ExtractMember(RunContext& run, const uint8_t* prefix);

}  // namespace sfx
