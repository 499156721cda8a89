/*
 * Checks two ways from a UTF-8 file name to an 8.3 name in code page 437. One upper-cases a name
 * that already fits and throws PackError for the others; the second makes a fitting name out of
 * what it is given and asks a callback whether the result is taken. The two are tied together:
 * each derived name in the table, turned back into UTF-8, must pass the strict conversion.
 */
#include "pack/dos_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "pack/cp437.h"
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

TEST(DeriveDosName, MakesAnEightDotThreeNameFromAnyName) {
  auto none = [](const std::string&) { return false; };
  // Dots before the last one vanish, a refused character becomes one underscore, and so does an
  // empty base. The cut to 8 and 3 counts code page 437 bytes: CAF, é and _AU_ fill the eight.
  const std::pair<const char*, const char*> cases[] = {
      {"long-name.text", "LONG-NAM.TEX"},
      {"archive.tar.gz", "ARCHIVET.GZ"},   // the last dot starts the extension
      {"with space;and+", "WITH_SPA"},
      {".profile", "_.PRO"},
      {"readme.", "README"},
      {"\xE2\x82\xAC uro.txt", "__URO.TXT"},  // a character code page 437 lacks
      {"caf\xC3\xA9 au lait.txt", "CAF\x82_AU_.TXT"},
      {"bad\xFF\xFE.c", "BAD__.C"},          // malformed UTF-8, byte by byte
  };
  for (const auto& [given, made] : cases) {
    std::string name = DeriveDosName(given, none);
    EXPECT_EQ(name, made) << given;
    EXPECT_NO_THROW(ToDosName(Cp437ToUtf8(name))) << given;
  }
}

TEST(DeriveDosName, NumbersTheBaseUntilTheNameIsFree) {
  // The number takes its room from the base: ~3 leaves six letters of LONGNAME, ~10 leaves five.
  // isTaken holds the set by reference, so it sees the names the loop adds.
  std::set<std::string> taken = {"LONGNAME.TXT", "LONGNA~1.TXT", "LONGNA~2.TXT"};
  auto isTaken = [&](const std::string& name) { return taken.count(name) != 0; };
  EXPECT_EQ(DeriveDosName("longname-one.txt", isTaken), "LONGNA~3.TXT");
  for (int i = 3; i <= 9; ++i) taken.insert("LONGNA~" + std::to_string(i) + ".TXT");
  EXPECT_EQ(DeriveDosName("longname-two.txt", isTaken), "LONGN~10.TXT");
  EXPECT_EQ(DeriveDosName("a.b", [](const std::string& name) { return name == "A.B"; }), "A~1.B");
}

}  // namespace
}  // namespace sfx
