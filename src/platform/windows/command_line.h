// The stub's command line on Windows, read as wide characters, as the DOS command tail.
#pragma once

#include <cstddef>

namespace sfx {

enum class ArgumentsRead {
  kTail,        // the tail holds every argument
  kTooLong,     // an argument does not fit: a run without it could extract elsewhere than named
  kUnwritable,  // an argument that names the output directory has no code page 437 form
  kVersion,     // --version came before any request for the usage
};

// The arguments after the program's name in code page 437, joined by single spaces, NUL-terminated
// in tailSize bytes. An argument that begins with '/' is a switch; --help is the switch /?. A
// directory that code page 437 cannot write would land under another name than the one typed.
ArgumentsRead CommandTailFromArguments(int count, wchar_t** arguments, char* tail, size_t tailSize);

}  // namespace sfx
