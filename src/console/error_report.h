// DOS errors become messages through one table; a failed open or create below code 6 is reported by
// name instead.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

// What the expansion loop reports when DOS wrote fewer bytes than asked.
inline constexpr uint16_t kShortWriteCode = 101;

// Sets the exit status to 7 and prints the table's text for the low byte of the code.
void ReportDosError(RunContext& run, uint16_t code);

// Both answer the handle, or kNoHandle once the failure has been reported.
DosHandle OpenForReading(RunContext& run, const uint8_t* path);
DosHandle CreateOutput(RunContext& run, const uint8_t* path);

}  // namespace sfx
