#include "extract/progress_bar.h"

namespace sfx {

void DrawProgressFrame(RunContext& run) {
  for (uint16_t i = 0; i < kProgressWidth; ++i) run.dos.ProgressBarOutput(kEmptyCell);
  for (uint16_t i = 0; i < kProgressWidth; ++i) run.dos.ProgressBarOutput(kBackspace);
}

void ShowProgress(RunContext& run, uint16_t* cellsDrawn, uint16_t width, uint32_t total, uint32_t done) {
  // Both scaled by the same power of two until they fit in 16 bits.
  while ((done >> 16) != 0 || (total >> 16) != 0) {
    done >>= 1;
    total >>= 1;
  }
  uint16_t due = width;
  if (total != 0 && done < total) due = static_cast<uint16_t>(done * width / total);
  for (uint16_t cell = *cellsDrawn; cell < due; ++cell) run.dos.ProgressBarOutput(kFullCell);
  *cellsDrawn = due;
}

void EraseProgress(RunContext& run, uint16_t cellsDrawn) {
  for (uint16_t i = 0; i < cellsDrawn; ++i) run.dos.ProgressBarOutput(kBackspace);
}

}  // namespace sfx
