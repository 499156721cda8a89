// UTF-8, the tool's form of text, against the UTF-16 of the wide Windows API; and the messages of
// Windows errors.
#pragma once

#include <windows.h>

#include <string>

namespace sfx {

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

// A UTF-8 path for the wide API: the \\?\ form when it is too long for the plain one.
std::wstring WidePathOf(const std::string& path);

// The words the C library uses for the matching errno value where there is one (so that messages
// read as on Linux: "No such file or directory"), else the system's own message.
std::string SystemMessage(DWORD error);

}  // namespace sfx
