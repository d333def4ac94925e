/*
 * Pins the decoder's exact error texts and checks that encoded bytes decode to themselves. The
 * first test walks a table of valid and refused inputs; the second encodes byte strings of growing
 * length and decodes them again.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace tiru {
namespace {

struct DecodeCase {
  const char* text;
  Bytes bytes;
  const char* error;  // nullptr when the text decodes
};

TEST(Base64, DecodesStrictlyWithTheDecodersOwnTexts) {
  // In AB== the B stands for 1, which sets bits that no output byte takes up, so the text is
  // refused although its length and padding are right; AAB= fails the same way. Symbols are
  // reported by byte value, 66 for B, and offsets count from 0. A lone = is reported as a bad
  // symbol, not as a bad length.
  const DecodeCase cases[] = {
      {"", {}, nullptr},
      {"AA==", {0}, nullptr},
      {"AAE=", {0, 1}, nullptr},
      {"AAEC", {0, 1, 2}, nullptr},
      {"/w==", {255}, nullptr},
      {"+/+/", {0xFB, 0xFF, 0xBF}, nullptr},
      {"aGVsbG8gd29ybGQ=", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, nullptr},
      {"A", {}, "Invalid input length: 1"},
      {"AAAAA", {}, "Invalid input length: 5"},
      {"AA", {}, "Invalid padding"},
      {"AAA", {}, "Invalid padding"},
      {"AA=", {}, "Invalid padding"},
      {"AB==", {}, "Invalid last symbol 66, offset 1."},
      {"AAB=", {}, "Invalid last symbol 66, offset 2."},
      {"=", {}, "Invalid symbol 61, offset 0."},
      {"A=AA", {}, "Invalid symbol 61, offset 1."},
      {"AA=A", {}, "Invalid symbol 61, offset 2."},
      {"AA===", {}, "Invalid symbol 61, offset 4."},
      {"AAAA=", {}, "Invalid symbol 61, offset 4."},
      {"AA AA", {}, "Invalid symbol 32, offset 2."},
      {"AAAA\n", {}, "Invalid symbol 10, offset 4."},
      {"-_8=", {}, "Invalid symbol 45, offset 0."},
      {"\xC3\xA9", {}, "Invalid symbol 195, offset 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto decoded = base64_decode(c.text);
    if (c.error) {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error(), c.error);
    } else {
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(*decoded, c.bytes);
    }
  }
}

TEST(Base64, EncodingRoundTripsEveryTailLength) {
  std::mt19937 random(7);
  // Sizes 0 to 39 reach each remainder of a division by 3, and so endings with no, one and two
  // padding characters. The fixed seed repeats the same bytes in each run.
  for (std::size_t size = 0; size < 40; ++size) {
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::string text = base64_encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    auto back = base64_decode(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, bytes);
  }
}

}  // namespace
}  // namespace tiru
