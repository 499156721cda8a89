// The packing methods by number and by the short word that listings show and -m accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sfx {

// "stored", "run", "lzw+run", "lzw", "dict", "window"; "unsupported" for the methods the stub
// refuses.
std::string MethodWord(uint8_t method);

// Whether the stub expands the method.
bool IsKnownMethod(uint8_t method);

// A method given as its number or its word; nullopt for anything the stub could not expand.
std::optional<uint8_t> ParseMethod(const std::string& text);

}  // namespace sfx
