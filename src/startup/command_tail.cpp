#include "startup/command_tail.h"

namespace sfx {

namespace {
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kSpace = 0x20;
}  // namespace

void ParseCommandTail(const uint8_t* tail, uint8_t* prefix, uint16_t prefixSize, CommandOptions& options) {
  options.outputPrefix = prefix;
  uint16_t length = 0;
  const uint8_t* at = tail;
  while (*at != kCarriageReturn) {
    uint8_t byte = *at;
    if (byte <= kSpace) {
      ++at;
      continue;
    }
    if (byte == '/') {
      ++at;
      if (*at == 'W' || *at == 'w') {
        options.overwriteFlag = 1;
        ++at;
      } else if (*at == '?') {
        options.usageWanted = true;
      }
      while (*at != kSpace && *at != kCarriageReturn) ++at;
      continue;
    }
    // A directory token; a later one replaces an earlier one.
    length = 0;
    options.prefixTooLong = false;
    while (*at > kSpace) {
      if (length + 1 < prefixSize) {
        prefix[length++] = *at;
      } else {
        options.prefixTooLong = true;
      }
      ++at;
    }
    uint8_t last = prefix[length - 1];
    if (last != '\\' && last != ':') {
      if (length + 1 < prefixSize) {
        prefix[length++] = '\\';
      } else {
        options.prefixTooLong = true;
      }
    }
  }
  if (options.prefixTooLong) length = 0;
  prefix[length] = 0;
}

}  // namespace sfx
