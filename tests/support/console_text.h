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

inline std::string Damaged(const std::string& name, int cells = 10) {
  return Expanding(name, cells) + "CRC mismatch, file damaged.\r\n";
}

}  // namespace sfx::test
