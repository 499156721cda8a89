#include "pack/dos_datetime.h"

#include <algorithm>
#include <cstdio>

namespace sfx {
namespace {

DosDateTime Pack(int year, int month, int day, int hours, int minutes, int seconds) {
  return {static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day),
          static_cast<uint16_t>(hours << 11 | minutes << 5 | seconds / 2)};
}

const DosDateTime kEarliest = Pack(1980, 1, 1, 0, 0, 0);
const DosDateTime kLatest = Pack(2107, 12, 31, 23, 59, 58);

}  // namespace

DosDateTime ToDosDateTime(std::time_t moment) {
  std::tm local{};
  // localtime_r fails only for moments whose year overflows, far outside either limit.
  if (!localtime_r(&moment, &local)) return moment < 0 ? kEarliest : kLatest;
  int year = local.tm_year + 1900;
  if (year < 1980) return kEarliest;
  if (year > 2107) return kLatest;
  // A leap second would not fit the 5-bit field.
  int seconds = std::min(local.tm_sec, 59);
  return Pack(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, seconds);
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
