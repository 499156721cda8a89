// The stub's command line on Windows, read as wide characters, as the DOS command tail.
#pragma once

#include <cstddef>

namespace sfx {

// The arguments after the program's name in code page 437, joined by single spaces, NUL-terminated
// in tailSize bytes; arguments that do not fit are left out. False when an argument that names the
// output directory (one that does not begin with '/') has no code page 437 form: files would land
// under another name than the one typed.
bool CommandTailFromArguments(int count, wchar_t** arguments, char* tail, size_t tailSize);

}  // namespace sfx
