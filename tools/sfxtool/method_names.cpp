#include "method_names.h"

namespace sfx {
namespace {

struct MethodName {
  uint8_t method;
  const char* word;
};

constexpr MethodName kMethodNames[] = {
    {2, "stored"}, {3, "run"}, {8, "lzw+run"}, {9, "lzw"}, {10, "dict"}, {11, "window"},
};

}  // namespace

std::string MethodWord(uint8_t method) {
  for (const auto& name : kMethodNames) {
    if (name.method == method) return name.word;
  }
  return "unsupported";
}

bool IsKnownMethod(uint8_t method) {
  for (const auto& name : kMethodNames) {
    if (name.method == method) return true;
  }
  return false;
}

std::optional<uint8_t> ParseMethod(const std::string& text) {
  for (const auto& name : kMethodNames) {
    if (text == name.word || text == std::to_string(name.method)) return name.method;
  }
  return std::nullopt;
}

}  // namespace sfx
