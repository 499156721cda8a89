// The exit status only rises during a run: 1 and 2 are raised to, 7 is stored by the error report.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

inline constexpr uint8_t kStatusMemberFailed = 1;
inline constexpr uint8_t kStatusNoMemory = 2;
inline constexpr uint8_t kStatusDosError = 7;

inline void RaiseExitStatus(RunContext& run, uint8_t status) {
  if (run.exitStatus < status) run.exitStatus = status;
}

}  // namespace sfx
