// Makes the stored name safe to put behind the output prefix: it must name a file directly in the
// output directory. The steps rewrite the name in the current header in place, in this order.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

// Control bytes (below 20h, and 7Fh) are no part of a DOS name and would reach the host's file
// names and the console as they stand: each becomes '_'. True when any did.
bool ReplaceControlBytes(MemberHeader& header);

// Bytes the system's names cannot hold (anywhere), or cannot end in (at the end, however many):
// each becomes '_'. True when any did.
bool ReplaceRefusedBytes(MemberHeader& header, const char* cannotHold, const char* cannotEndIn);

// No NUL within the 13 bytes: cuts the name to its first 12. True when it did.
bool CutUnendedName(MemberHeader& header);

// A drive or directory part: keeps only what follows the last ':', '\' or '/'. True when it did.
bool DropDirectoryPart(MemberHeader& header);

// False for a stored name that is empty, "." or "..".
bool IsUsableName(const uint8_t* name);

}  // namespace sfx
