#include "console/print.h"

namespace sfx {

void PrintString(RunContext& run, const uint8_t* text) {
  for (; *text != 0; ++text) run.dos.CharacterOutput(*text);
}

void PrintString(RunContext& run, const char* text) {
  PrintString(run, reinterpret_cast<const uint8_t*>(text));
}

void PrintLine(RunContext& run, const uint8_t* text) {
  PrintString(run, text);
  PrintString(run, "\r\n");
}

void PrintLine(RunContext& run, const char* text) {
  PrintLine(run, reinterpret_cast<const uint8_t*>(text));
}

void PrintDecimal(RunContext& run, uint32_t number) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) run.dos.CharacterOutput(static_cast<uint8_t>(digits[--count]));
}

}  // namespace sfx
