// The console bytes of the stub's messages, for exact comparisons.
#pragma once

#include <string>

namespace sfx::test {

// "Expanding NAME ", the empty frame, `cells` full cells, and the erase back to the first cell.
inline std::string Expanding(const std::string& name, int cells = 10) {
  return "Expanding " + name + " " + std::string(10, '\xB0') + std::string(10, '\b') +
         std::string(cells, '\xDB') + std::string(cells, '\b');
}

inline std::string Finished(const std::string& name, int cells = 10) {
  return Expanding(name, cells) + "Finished. \r\n";
}

// What /? prints, on every build.
inline const std::string kUsage =
    "Self-extracting archive: expands the files it holds.\r\n"
    "[DIRECTORY] [/W]\r\n"
    "  DIRECTORY  where the files go (default: the current one)\r\n"
    "  /W         replace files without asking\r\n"
    "Exit status: 0 all expanded, 1 a member failed, 2 not enough memory,\r\n"
    "7 read or write error\r\n";

inline std::string Damaged(const std::string& name, int cells = 10) {
  return Expanding(name, cells) + "CRC mismatch, file damaged.\r\n";
}

}  // namespace sfx::test
