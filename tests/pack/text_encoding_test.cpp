#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pack/comment_text.h"
#include "pack/cp437.h"
#include "pack/pack_error.h"

namespace sfx {
namespace {

TEST(Cp437, MapsEveryByteToADistinctCharacterAndBack) {
  for (int byte = 0; byte < 256; ++byte) {
    char32_t c = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_EQ(UnicodeToCp437(c), byte) << byte;
  }
  const std::pair<uint8_t, char32_t> samples[] = {
      {0x09, U'\t'}, {0x41, U'A'},     {0x7F, 0x7F},    {0x80, U'Ç'},    {0x9E, U'₧'},
      {0xB0, U'░'},  {0xDB, U'█'},     {0xE1, U'ß'},    {0xE6, U'µ'},    {0xFF, 0xA0},
  };
  for (const auto& [byte, c] : samples) EXPECT_EQ(Cp437ToUnicode(byte), c) << int{byte};
}

TEST(Cp437, ConvertsUtf8BothWaysAndRefusesWhatItCannotHold) {
  EXPECT_EQ(Utf8ToCp437("Gr\xC3\xBC\xC3\x9F \xE2\x96\x88"), "Gr\x81\xE1 \xDB");
  EXPECT_EQ(Cp437ToUtf8("Gr\x81\xE1 \xDB"), "Gr\xC3\xBC\xC3\x9F \xE2\x96\x88");
  const char* refused[] = {
      "\xE2\x82\xAC",          // U+20AC has no code page 437 form
      "\xF0\x9F\x98\x80",      // nor has U+1F600
      "\xC3",                  // cut short
      "\xC0\x80",              // overlong NUL
      "\xED\xA0\x80",          // a surrogate
      "\xFF",
  };
  for (const char* text : refused) EXPECT_THROW(Utf8ToCp437(text), PackError) << text;
}

TEST(CommentText, StoresCrLfLineEndsAndGivesBackLf) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"lone\rcr", "lone\rcr"},
      {"\xC3\xA9t\xC3\xA9\n", "\x82t\x82\r\n"},
  };
  for (const auto& [utf8, stored] : cases) {
    EXPECT_EQ(EncodeCommentText(utf8), stored) << utf8;
  }
  EXPECT_EQ(DecodeCommentText("a\r\nb\r\n\x82"), "a\nb\n\xC3\xA9");
  EXPECT_EQ(DecodeCommentText("lone\rcr\n"), "lone\rcr\n");
}

TEST(CommentText, RefusesANulAndNamesACharacterWithoutCodePage437Form) {
  EXPECT_THROW(EncodeCommentText(std::string("a\0b", 3)), PackError);
  try {
    EncodeCommentText("price: 5 \xE2\x82\xAC");
    FAIL();
  } catch (const PackError& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("U+20AC (\xE2\x82\xAC)"));
  }
}

}  // namespace
}  // namespace sfx
