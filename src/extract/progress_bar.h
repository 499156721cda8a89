// The ten-cell bar behind "Expanding NAME ", drawn in place with backspaces.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

inline constexpr uint16_t kProgressWidth = 10;
inline constexpr uint8_t kEmptyCell = 0xB0;
inline constexpr uint8_t kFullCell = 0xDB;
inline constexpr uint8_t kBackspace = 0x08;

// Ten empty cells, then the cursor back on the first.
void DrawProgressFrame(RunContext& run);

// Draws the full cells due for done bytes of total, so the bar only grows.
void ShowProgress(RunContext& run, uint16_t* cellsDrawn, uint16_t width, uint32_t total, uint32_t done);

// Back to the first cell, so the closing message is written over the bar.
void EraseProgress(RunContext& run, uint16_t cellsDrawn);

}  // namespace sfx
