// Console output, one character at a time through DOS character output; lines end with CR LF.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

void PrintString(RunContext& run, const char* text);
void PrintString(RunContext& run, const uint8_t* text);
void PrintLine(RunContext& run, const char* text);
void PrintLine(RunContext& run, const uint8_t* text);
// Digits only: no sign, no leading zeros, no fill.
void PrintDecimal(RunContext& run, uint32_t number);

}  // namespace sfx
