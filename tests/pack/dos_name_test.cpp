#include "pack/dos_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pack/pack_error.h"

namespace sfx {
namespace {

TEST(ToDosName, UpperCasesNamesThatFitEightDotThree) {
  const std::pair<const char*, const char*> cases[] = {
      {"a", "A"},
      {"readme.txt", "README.TXT"},
      {"12345678.123", "12345678.123"},
      {"Mixed.Ext", "MIXED.EXT"},
      {"!#$%&'()", "!#$%&'()"},
      {"-@^_`{}~.a", "-@^_`{}~.A"},
      {"caf\xC3\xA9.txt", "CAF\x82.TXT"},  // é is 82h in code page 437 and stays as it is
  };
  for (const auto& [given, stored] : cases) EXPECT_EQ(ToDosName(given), stored) << given;
}

TEST(ToDosName, RefusesNamesThatDoNotFit) {
  const char* cases[] = {
      "",          "123456789",  "a.1234",   ".profile", "readme.", "a.b.c",
      "with space", "semi;colon", "plus+.c", "star*",    "q?",      "back\\slash",
      "a,b",       "a[1]",       "low\x01",  "euro\xE2\x82\xAC",    "bad\xFF",
  };
  for (const char* name : cases) EXPECT_THROW(ToDosName(name), PackError) << name;
}

TEST(ToDosName, NamesTheCharacterItRefuses) {
  try {
    ToDosName("a+b");
    FAIL();
  } catch (const PackError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("U+002B (+)"));
  }
  try {
    ToDosName("\xE2\x82\xAC.txt");
    FAIL();
  } catch (const PackError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("U+20AC"));
  }
}

}  // namespace
}  // namespace sfx
