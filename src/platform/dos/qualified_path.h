// The fully qualified form of a DOS path, as DOS 3's function 60h gives it, for DOS 2, which lacks
// that call: drive letter, colon, backslash, the directories and the name, in upper case, with '\'
// as the separator and "." and ".." resolved. Two spellings of one file then compare equal.
#pragma once

#include <cstddef>

namespace sfx {

// The drive letter path names (upper case), or currentDrive when it names none.
char DriveOfPath(const char* path, char currentDrive);

// path on drive, whose current directory is currentDirectory as function 47h reports it (no drive,
// no leading backslash; empty for the root). False when the result does not fit in size bytes
// or ".." climbs above the root.
bool QualifyPath(const char* path, char drive, const char* currentDirectory, char* out, size_t size);

}  // namespace sfx
