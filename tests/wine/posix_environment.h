// setenv and unsetenv for the tests that set TZ, on Windows, whose C library has them as _putenv_s
// (which reads TZ as the same POSIX form: "EST5", "UTC").
#pragma once

#include <cstdlib>

inline int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
