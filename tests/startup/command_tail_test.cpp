#include "startup/command_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace sfx {
namespace {

struct TailCase {
  std::string tail;
  std::string prefix;
  uint8_t overwrite;
  bool usage = false;
};

CommandOptions Parse(const std::string& tail, uint8_t (&prefix)[80]) {
  std::string withEnd = tail + "\r";
  CommandOptions options;
  ParseCommandTail(reinterpret_cast<const uint8_t*>(withEnd.c_str()), prefix, sizeof prefix, options);
  return options;
}

TEST(CommandTail, SetsPrefixOverwriteFlagAndUsage) {
  const TailCase cases[] = {
      {"", "", 0},
      {" OUT", "OUT\\", 0},
      {"A:\\TMP\\", "A:\\TMP\\", 0},
      {"C:", "C:", 0},
      {"/w OUT", "OUT\\", 1},
      {"OUT /W", "OUT\\", 1},
      {"ONE TWO", "TWO\\", 0},
      {"/WX", "", 1},
      {"/X", "", 0},
      {"/XW", "", 0},
      {"/ OUT", "OUT\\", 0},
      {"/W\tOUT", "", 1},
      {"/", "", 0},
      {"/?", "", 0, true},
      {"OUT /?X /W", "OUT\\", 1, true},
      {"/W?", "", 1},
      {"OUT/?", "OUT/?\\", 0},  // inside a token
      {"\tOUT\t", "OUT\\", 0},
      {"OUT/W", "OUT/W\\", 0},  // a slash inside a token is part of it
      {"out", "out\\", 0},      // no case change
  };
  for (const TailCase& c : cases) {
    uint8_t prefix[80];
    CommandOptions options = Parse(c.tail, prefix);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(prefix)), c.prefix) << c.tail;
    EXPECT_EQ(options.overwriteFlag, c.overwrite) << c.tail;
    EXPECT_EQ(options.usageWanted, c.usage) << c.tail;
    EXPECT_FALSE(options.prefixTooLong) << c.tail;
  }
}

TEST(CommandTail, StopsAtTheCarriageReturnWhereverItStands) {
  uint8_t prefix[80];
  CommandOptions options;
  const uint8_t tail[] = {'O', 'U', 'T', '\r', ' ', 'X', '\r'};
  ParseCommandTail(tail, prefix, sizeof prefix, options);
  EXPECT_STREQ(reinterpret_cast<char*>(prefix), "OUT\\");
}

TEST(CommandTail, RefusesATokenThatDoesNotFitAndNeverWritesPastThePrefix) {
  // 80 bytes with the backslash and the NUL is the most that fits.
  struct LengthCase {
    std::string token;
    bool tooLong;
  };
  const LengthCase cases[] = {
      {std::string(78, 'D'), false},
      {std::string(79, 'D'), true},  // the backslash no longer fits
      {std::string(78, 'D') + "\\", false},
      {std::string(79, 'D') + "\\", true},
      {std::string(500, 'D'), true},
  };
  for (const LengthCase& c : cases) {
    uint8_t guarded[90];
    std::fill(std::begin(guarded), std::end(guarded), 0xEE);
    CommandOptions options;
    std::string tail = c.token + "\r";
    ParseCommandTail(reinterpret_cast<const uint8_t*>(tail.c_str()), guarded, 80, options);
    EXPECT_EQ(options.prefixTooLong, c.tooLong) << c.token.size();
    for (int i = 80; i < 90; ++i) ASSERT_EQ(guarded[i], 0xEE);
    if (c.tooLong) {
      EXPECT_EQ(guarded[0], 0);
    }
  }
  // A later token that fits replaces one that did not.
  uint8_t prefix[80];
  CommandOptions options = Parse(std::string(100, 'D') + " OUT", prefix);
  EXPECT_FALSE(options.prefixTooLong);
  EXPECT_STREQ(reinterpret_cast<char*>(prefix), "OUT\\");
}

}  // namespace
}  // namespace sfx
