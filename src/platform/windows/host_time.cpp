#include "platform/windows/host_time.h"

#include "platform/dos_date_time.h"

namespace sfx {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;

int64_t FloorDivide(int64_t value, int64_t divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Days from 1 January 1970 to the given day of the proleptic Gregorian calendar (month 1 to 12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = FloorDivide(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

FILETIME FileTimeOfTicks(int64_t ticks) {
  FILETIME when;
  when.dwLowDateTime = static_cast<DWORD>(ticks);
  when.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return when;
}

}  // namespace

bool DosLocalToFileTime(uint16_t date, uint16_t time, FILETIME& when) {
  // The fields as they stand, carried over into a day count, then one valid local calendar time.
  const CalendarTime fields = CalendarTimeOf({date, time});
  const int64_t month = fields.month - 1;  // from 0
  const int64_t days =
      DaysFromCivil(fields.year + FloorDivide(month, 12), month - FloorDivide(month, 12) * 12 + 1, 1) + fields.day - 1;
  const int64_t seconds = days * kSecondsPerDay + fields.hour * 3600 + fields.minute * 60 + fields.second;
  SYSTEMTIME local;
  SYSTEMTIME universal;
  FILETIME localTicks = FileTimeOfTicks((seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond);
  return FileTimeToSystemTime(&localTicks, &local) &&
         TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) &&
         SystemTimeToFileTime(&universal, &when);
}

void FileTimeToDosLocal(const FILETIME& when, uint16_t& date, uint16_t& time) {
  SYSTEMTIME universal;
  SYSTEMTIME local;
  DosDateTime stamp = DosDateTimeOf({});
  if (FileTimeToSystemTime(&when, &universal) && SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    stamp = DosDateTimeOf({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond});
  }
  date = stamp.date;
  time = stamp.time;
}

}  // namespace sfx
