#include "platform/dos_date_time.h"

#include <gtest/gtest.h>

namespace sfx {
namespace {

constexpr DosDateTime Stamp(int year, int month, int day, int hour, int minute, int second) {
  return {static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day),
          static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2)};
}

TEST(DosDateTimeOf, HalvesTheSecondsAndHoldsTimesToTheYearsDosKnows) {
  struct Case {
    CalendarTime when;
    DosDateTime stamp;
  };
  const DosDateTime first = Stamp(1980, 1, 1, 0, 0, 0);
  const DosDateTime last = Stamp(2107, 12, 31, 23, 59, 58);
  const Case cases[] = {
      {{2021, 3, 4, 5, 6, 7}, Stamp(2021, 3, 4, 5, 6, 6)},
      {{1980, 1, 1, 0, 0, 0}, first},
      {{1979, 12, 31, 23, 59, 59}, first},
      {{1601, 6, 15, 12, 0, 0}, first},
      {{2107, 12, 31, 23, 59, 59}, last},
      {{2108, 1, 1, 0, 0, 0}, last},
      {{2150, 6, 1, 12, 0, 0}, last},  // the whole moment, not only its year, is held
      {{2016, 12, 31, 23, 59, 60}, Stamp(2016, 12, 31, 23, 59, 58)},  // a leap second
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosDateTimeOf(c.when), c.stamp) << c.when.year << "-" << c.when.month << "-" << c.when.day;
  }
}

TEST(CalendarTimeOf, GivesTheFieldsAsTheyStand) {
  for (DosDateTime stamp : {Stamp(2021, 3, 4, 5, 6, 6), Stamp(1980, 1, 1, 0, 0, 0), Stamp(2107, 12, 31, 23, 59, 58)}) {
    EXPECT_EQ(DosDateTimeOf(CalendarTimeOf(stamp)), stamp);
  }
  // Month 13, hour 31 and second 62 are not corrected here: the system's conversion carries them.
  CalendarTime odd = CalendarTimeOf({static_cast<uint16_t>(1 << 9 | 13 << 5 | 0), static_cast<uint16_t>(31 << 11 | 31)});
  EXPECT_EQ(odd.year, 1981);
  EXPECT_EQ(odd.month, 13);
  EXPECT_EQ(odd.day, 0);
  EXPECT_EQ(odd.hour, 31);
  EXPECT_EQ(odd.second, 62);
}

}  // namespace
}  // namespace sfx
