// Text for the wide-character API of Windows: code page 437 bytes as UTF-16 and back, and UTF-8,
// the form in which paths travel through the portable code, as UTF-16 and back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfx {

// The UTF-16 character of one code page 437 byte; bytes below 80h stand for themselves.
wchar_t Cp437ToWide(uint8_t byte);

// The code page 437 byte of a UTF-16 character. False when code page 437 lacks it.
bool WideToCp437(wchar_t character, uint8_t& byte);

// A NUL-terminated code page 437 string as NUL-terminated UTF-16. False when it does not fit.
bool Cp437StringToWide(const char* text, wchar_t* out, size_t outSize);

// A NUL-terminated UTF-16 string in code page 437. False when it does not fit or holds a character
// that code page 437 lacks; then each such character is written as '?', which no file name holds.
bool WideStringToCp437(const wchar_t* text, char* out, size_t outSize);

// UTF-8 as UTF-16 and back, NUL-terminated. False when it does not fit or is malformed.
bool Utf8ToWide(const char* text, wchar_t* out, size_t outSize);
bool WideToUtf8(const wchar_t* text, char* out, size_t outSize);

}  // namespace sfx
