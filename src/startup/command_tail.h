// The command tail: an optional output directory and the switches /W and /?, in any order.
#pragma once

#include <cstdint>

namespace sfx {

struct CommandOptions {
  uint8_t overwriteFlag = 0;
  bool usageWanted = false;  // a switch that begins with /?
  // The directory token as typed, with a backslash appended unless it ends in one or in a colon; a
  // lone NUL when no token was given.
  uint8_t* outputPrefix = nullptr;
  bool prefixTooLong = false;  // the last token did not fit in prefixSize bytes with its NUL
};

// Parses up to the carriage return. The prefix is never written beyond prefixSize bytes.
void ParseCommandTail(const uint8_t* tail, uint8_t* prefix, uint16_t prefixSize, CommandOptions& options);

}  // namespace sfx
