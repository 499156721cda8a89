// DOS file dates and times against the fields of a calendar time, the one conversion every layer and
// sfxtool use; the local-time calls that give or take those fields stay with each system. DOS cannot
// hold a year before 1980 or after 2107: earlier times become 1980-01-01 00:00:00, later ones
// 2107-12-31 23:59:58, the first and the last moment it holds.
#pragma once

#include <cstdint>

namespace sfx {

struct DosDateTime {
  uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
  uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2

  bool operator==(const DosDateTime&) const = default;
};

struct CalendarTime {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

inline constexpr int kFirstDosYear = 1980;
inline constexpr int kLastDosYear = 2107;

constexpr DosDateTime DosDateTimeOf(const CalendarTime& when) {
  CalendarTime held = when;
  if (when.year < kFirstDosYear) held = CalendarTime{};
  if (when.year > kLastDosYear) held = CalendarTime{kLastDosYear, 12, 31, 23, 59, 59};
  // A leap second would not fit the 5-bit field.
  const int second = held.second > 59 ? 59 : held.second;
  return {static_cast<uint16_t>((held.year - kFirstDosYear) << 9 | held.month << 5 | held.day),
          static_cast<uint16_t>(held.hour << 11 | held.minute << 5 | second / 2)};
}

// The fields as they stand, out-of-range ones too (month 0 or 13, second 62): the system's own
// conversion carries them over.
constexpr CalendarTime CalendarTimeOf(DosDateTime stamp) {
  return {kFirstDosYear + (stamp.date >> 9), (stamp.date >> 5) & 0x0F, stamp.date & 0x1F,
          stamp.time >> 11, (stamp.time >> 5) & 0x3F, (stamp.time & 0x1F) * 2};
}

}  // namespace sfx
