#include "method_names.h"

#include "pack/encoder.h"

namespace sfx {

std::string MethodWord(uint8_t method) {
  for (const EncoderMethod& row : EncoderMethods()) {
    if (row.method == method) return row.word;
  }
  return "unsupported";
}

bool IsKnownMethod(uint8_t method) {
  for (const EncoderMethod& row : EncoderMethods()) {
    if (row.method == method) return true;
  }
  return false;
}

std::optional<uint8_t> ParseMethod(const std::string& text) {
  for (const EncoderMethod& row : EncoderMethods()) {
    if (text == row.word || text == std::to_string(row.method)) return row.method;
  }
  return std::nullopt;
}

}  // namespace sfx
