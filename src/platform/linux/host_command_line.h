// The stub's arguments on Linux as the DOS command tail.
#pragma once

#include <cstddef>

namespace sfx {

enum class ArgumentsRead {
  kTail,     // the tail holds every argument
  kTooLong,  // an argument does not fit: a run without it could extract elsewhere than named
  kVersion,  // --version came before any request for the usage
};

// The arguments after the program's name joined by single spaces, NUL-terminated in tailSize bytes.
// An argument that begins with a slash is a switch, unless it is a host path: one that holds a second
// slash or names an existing directory goes into the tail in DOS form (a leading backslash is the
// root), so that /srv/out is a directory and /www/out not the switch /W. A lone slash, /W, /w and
// any argument that begins with /? stay switches whatever exists. --help is the switch /?.
ArgumentsRead CommandTailFromArguments(int count, char** arguments, char* tail, size_t tailSize);

}  // namespace sfx
