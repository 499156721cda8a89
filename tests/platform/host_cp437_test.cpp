/*
 * Checks the conversions between code page 437 bytes and UTF-8, byte by byte through GlyphOf and
 * as whole strings, including the text and the buffer sizes that must be refused.
 */
#include "platform/host_cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace sfx {
namespace {

std::string GlyphOf(uint8_t byte) {
  char out[3];
  return std::string(out, Cp437ToUtf8(byte, out));
}

TEST(Cp437, UpperHalfBytesBecomeTheirGlyphs) {
  struct Case {
    uint8_t byte;
    const char* glyph;
  };
  const Case cases[] = {
      {0x80, "Ç"}, {0x9E, "₧"}, {0xA9, "⌐"}, {0xB0, "░"}, {0xC5, "┼"},
      {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOf(c.byte), c.glyph) << std::hex << int{c.byte};
}

TEST(Cp437, LowerHalfStaysAsIsSoControlBytesKeepTheirMeaning) {
  for (int byte : {0x00, 0x08, 0x0A, 0x0D, 0x41, 0x7F}) {
    EXPECT_EQ(GlyphOf(static_cast<uint8_t>(byte)), std::string(1, static_cast<char>(byte)));
  }
}

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  // NUL would end the C string, so the other 255 bytes are tried; at three UTF-8 bytes each at
  // most, 766 bytes with the NUL fit utf8.
  for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
  char utf8[1024];
  ASSERT_TRUE(Cp437StringToUtf8(all.c_str(), utf8, sizeof utf8));
  char back[256];
  ASSERT_TRUE(Utf8StringToCp437(utf8, back, sizeof back));
  EXPECT_EQ(std::string(back), all);
}

TEST(Cp437, Utf8WithoutACodePage437FormIsRefused) {
  char out[64];
  // The first text is valid UTF-8 without a CP437 form; the others are cut short, badly continued,
  // an overlong NUL and a byte UTF-8 never uses.
  for (const char* text : {"日本", "\xC3", "\xC3\x28", "\xE2\x96", "\xC0\x80", "\xFF"}) {
    EXPECT_FALSE(Utf8StringToCp437(text, out, sizeof out)) << text;
  }
}

TEST(Cp437, ConversionsRefuseWhatDoesNotFit) {
  char out[4];
  EXPECT_TRUE(Cp437StringToUtf8("\xDB", out, sizeof out));  // three bytes and the NUL
  EXPECT_FALSE(Cp437StringToUtf8("\xDB\xDB", out, sizeof out));
  EXPECT_TRUE(Utf8StringToCp437("abc", out, sizeof out));
  EXPECT_FALSE(Utf8StringToCp437("abcd", out, sizeof out));
}

}  // namespace
}  // namespace sfx
