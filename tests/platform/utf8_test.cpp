#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace sfx {
namespace {

TEST(Utf8, EveryLengthRoundTrips) {
  for (char32_t c : {U'\0', U'A', U'\x7F', U'\x80', U'\xE9', U'\x7FF', U'\x800', U'\x2591', U'\xFFFD', U'\x10000',
                     U'\x1F600', U'\x10FFFF'}) {
    char encoded[kUtf8MaxBytes];
    size_t length = EncodeUtf8(c, encoded);
    EXPECT_EQ(length, c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u) << static_cast<unsigned>(c);
    char32_t decoded = 0;
    EXPECT_EQ(DecodeUtf8(reinterpret_cast<const uint8_t*>(encoded), length, decoded), length);
    EXPECT_EQ(decoded, c);
  }
}

TEST(Utf8, MalformedSequencesAreRefused) {
  const std::string cases[] = {
      "\x80",              // a continuation byte with no lead
      "\xC3",              // cut short by the end of what may be read
      std::string("\xC3\0", 2),  // cut short by a NUL
      "\xC3(",             // a lead without its continuation
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong '/' in three bytes
      "\xF0\x80\x80\xAF",  // and in four
      "\xED\xA0\x80",      // a surrogate, U+D800
      "\xF4\x90\x80\x80",  // U+110000
      "\xF8\x88\x80\x80",  // a five-byte lead
  };
  for (const std::string& bytes : cases) {
    char32_t decoded = 0;
    EXPECT_EQ(DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded), 0u) << bytes;
  }
}

}  // namespace
}  // namespace sfx
