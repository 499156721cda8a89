/*
 * Checks the packing of a moment into a DOS date and a DOS time, by their text form and by their
 * bits. The conversion works in local time, so the fixture sets the process-wide time zone to UTC
 * before each test and puts the old one back afterwards. The last test picks its own zone within
 * that frame.
 */
#include "pack/dos_datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sfx {
namespace {

class DosDateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer from getenv. An unset
    // variable is kept apart from an empty one, so that TearDown can unset it again.
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> savedTz_;
};

TEST_F(DosDateTimeTest, PacksLocalTimeWithSecondsHalvedAndClampsToTheYearsDosKnows) {
  struct Case {
    std::time_t moment;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {315532800, "1980-01-01", "00:00:00"},   // the first moment DOS knows
      {315532799, "1980-01-01", "00:00:00"},   // one second before it
      {0, "1980-01-01", "00:00:00"},
      {-5000000000, "1980-01-01", "00:00:00"},
      {1614834367, "2021-03-04", "05:06:06"},  // an odd second goes down to an even one
      {951782400, "2000-02-29", "00:00:00"},
      {4354819199, "2107-12-31", "23:59:58"},  // the last second DOS knows, 23:59:59
      {4354819200, "2107-12-31", "23:59:58"},  // 2108-01-01
      {99999999999, "2107-12-31", "23:59:58"},
  };
  for (const Case& c : cases) {
    DosDateTime stamp = ToDosDateTime(c.moment);
    EXPECT_EQ(FormatDosDate(stamp.date), c.date) << c.moment;
    EXPECT_EQ(FormatDosTime(stamp.time), c.time) << c.moment;
  }
}

TEST_F(DosDateTimeTest, PutsTheFieldsInTheirBits) {
  // 2021 is stored as 41 years after 1980, and the 7 seconds as 3, since halving drops the odd
  // one.
  EXPECT_EQ(ToDosDateTime(1614834367),
            (DosDateTime{(41 << 9) | (3 << 5) | 4, (5 << 11) | (6 << 5) | 3}));
  EXPECT_EQ(ToDosDateTime(0), (DosDateTime{0x0021, 0x0000}));
  EXPECT_EQ(ToDosDateTime(4354819200), (DosDateTime{0xFF9F, 0xBF7D}));
}

TEST_F(DosDateTimeTest, UsesTheLocalTimeZone) {
  setenv("TZ", "EST5", 1);  // five hours behind UTC, no daylight saving
  tzset();
  DosDateTime stamp = ToDosDateTime(1614834367);
  EXPECT_EQ(FormatDosDate(stamp.date), "2021-03-04");
  EXPECT_EQ(FormatDosTime(stamp.time), "00:06:06");
}

}  // namespace
}  // namespace sfx
