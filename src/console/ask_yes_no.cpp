#include "console/ask_yes_no.h"

#include "console/print.h"

namespace sfx {

uint8_t AskYesNo(RunContext& run) {
  PrintString(run, " [Y/N]:");
  uint8_t answer = 0;
  for (;;) {
    uint8_t key = 0;
    if (!run.dos.KeyboardInputWithEcho(key)) break;
    if (key == 'N' || key == 'n') break;
    if (key == 'Y' || key == 'y') {
      answer = 1;
      break;
    }
  }
  PrintString(run, "\r\n");
  return answer;
}

}  // namespace sfx
