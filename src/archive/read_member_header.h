// Reads the member header at the current position of WalkHandle. A damaged header is reported and
// passed over by a byte-wise scan for the next valid one, so damage costs only the members inside it.
#pragma once

#include "run/run_context.h"

namespace sfx {

// True when a member follows: its header is current and the file pointer stands on its first packed
// byte. False at the end marker, at the end of the file while scanning, or after a read error.
bool ReadMemberHeader(RunContext& run);

uint32_t CurrentPosition(RunContext& run, DosHandle handle);

}  // namespace sfx
