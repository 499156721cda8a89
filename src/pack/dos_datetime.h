// DOS file dates and times, the form the stub hands to DOS when it closes an expanded file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace sfx {

struct DosDateTime {
  uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
  uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2

  bool operator==(const DosDateTime&) const = default;
};

// The moment in local time, as DOS keeps file times. DOS cannot show years before 1980 or after
// 2107, so earlier moments become 1980-01-01 00:00:00 and later ones 2107-12-31 23:59:58.
DosDateTime ToDosDateTime(std::time_t moment);

std::string FormatDosDate(uint16_t date);  // YYYY-MM-DD
std::string FormatDosTime(uint16_t time);  // HH:MM:SS

}  // namespace sfx
