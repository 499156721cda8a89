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
      {"\xC3\xBCn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.txt", "\x9AN" "IC\x99" "D\x90.TXT"},  // ünïcödé
  };
  for (const auto& [given, stored] : cases) EXPECT_EQ(ToDosName(given), stored) << given;
}

// DOS's upper-case table for country 1, code page 437 (INT 21h function 6502h), 80h to FFh.
constexpr uint8_t kDosUpperCase437[128] = {
    0x80, 0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, 0x8E, 0x8F,
    0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

TEST(ToDosName, UpperCasesCodePage437AsDosDoes) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string name = Cp437ToUtf8(std::string(1, static_cast<char>(byte))) + ".t";
    std::string stored = std::string(1, static_cast<char>(kDosUpperCase437[byte - 0x80])) + ".T";
    EXPECT_EQ(ToDosName(name), stored) << "byte " << byte;
    EXPECT_EQ(DeriveDosName(name + "xt_long", [](const std::string&) { return false; }),
              stored.substr(0, 2) + "TXT") << "byte " << byte;
  }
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
  const std::pair<const char*, const char*> cases[] = {
      {"long-name.text", "LONG-NAM.TEX"},
      {"archive.tar.gz", "ARCHIVET.GZ"},   // the last dot starts the extension
      {"with space;and+", "WITH_SPA"},
      {".profile", "_.PRO"},
      {"readme.", "README"},
      {"\xE2\x82\xAC uro.txt", "__URO.TXT"},  // a character code page 437 lacks
      {"caf\xC3\xA9 au lait.txt", "CAF\x90_AU_.TXT"},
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
