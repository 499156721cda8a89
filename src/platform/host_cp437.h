// Code page 437, the character set of DOS names and console bytes, against UTF-8 on the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfx {

// The UTF-8 form of one code page 437 byte: 1 to 3 bytes, written to out. Bytes below 80h stand for
// themselves, so control bytes keep their meaning.
size_t Cp437ToUtf8(uint8_t byte, char out[3]);

// The UTF-8 form of the glyph the DOS screen shows for a control byte (below 20h, or 7Fh).
size_t Cp437ControlGlyphToUtf8(uint8_t byte, char out[3]);

// Converts a NUL-terminated code page 437 string into NUL-terminated UTF-8. False when it does not fit.
bool Cp437StringToUtf8(const char* text, char* out, size_t outSize);

// Converts a NUL-terminated UTF-8 string into code page 437. False when it does not fit, is not valid
// UTF-8 or holds a character that code page 437 lacks.
bool Utf8StringToCp437(const char* text, char* out, size_t outSize);

}  // namespace sfx
