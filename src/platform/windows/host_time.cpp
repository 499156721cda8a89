#include "platform/windows/host_time.h"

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
  const int64_t year = (date >> 9) + 1980;
  const int64_t month = ((date >> 5) & 0x0F) - 1;  // from 0
  const int64_t days = DaysFromCivil(year + FloorDivide(month, 12), month - FloorDivide(month, 12) * 12 + 1, 1) +
                       (date & 0x1F) - 1;
  const int64_t seconds = days * kSecondsPerDay + (time >> 11) * 3600 + ((time >> 5) & 0x3F) * 60 +
                          (time & 0x1F) * 2;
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
  if (!FileTimeToSystemTime(&when, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
      local.wYear < 1980) {
    date = (1 << 5) | 1;
    time = 0;
    return;
  }
  const int years = local.wYear - 1980 > 127 ? 127 : local.wYear - 1980;
  date = static_cast<uint16_t>(years << 9 | local.wMonth << 5 | local.wDay);
  time = static_cast<uint16_t>(local.wHour << 11 | local.wMinute << 5 | local.wSecond / 2);
}

}  // namespace sfx
