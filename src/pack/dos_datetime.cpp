#include "pack/dos_datetime.h"

#include <cstdio>

namespace sfx {
DosDateTime ToDosDateTime(std::time_t moment) {
  std::tm local{};
  // localtime_r fails only for moments whose year overflows, far outside either limit.
  if (!localtime_r(&moment, &local)) return DosDateTimeOf({moment < 0 ? 0 : kLastDosYear + 1});
  return DosDateTimeOf({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec});
}

std::string FormatDosDate(uint16_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1980 + (date >> 9), date >> 5 & 0xF,
                date & 0x1F);
  return text;
}

std::string FormatDosTime(uint16_t time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time >> 11, time >> 5 & 0x3F,
                (time & 0x1F) * 2);
  return text;
}

}  // namespace sfx
