/*
 * Checks how file bytes become UTF-8 text and how failures are worded. A UTF-16 mark settles the
 * encoding at once, with no second attempt if the rest is malformed; otherwise the bytes are taken
 * as UTF-8 and, failing that, as GB18030. When both fail, the error describes the first UTF-8
 * problem. The GB18030 decoder and the UTF-8 helpers are then tested on their own.
 */
#include "core/text_decoding.h"

#include <gtest/gtest.h>

#include "core/gb18030_decoder.h"
#include "core/utf8.h"

namespace tiru {
namespace {

using namespace std::string_literals;

// content_or_error is the decoded text when encoding is set and the expected error text when it is
// null.
struct DecodeCase {
  std::string bytes;
  std::string content_or_error;
  const char* encoding;  // nullptr when decoding fails
};

TEST(DecodeTextBytes, MarksUtf8AndGb18030) {
  const std::string not_utf8 = "stream did not contain valid UTF-8: ";
  // Literals with a NUL inside need the s suffix to keep their length, and some are split in two
  // so that a hex escape does not swallow the letter after it. In the GB18030 case that starts
  // with a UTF-8 mark, the lone 0x80 at the end breaks UTF-8, and the four bytes are then read as
  // the pairs EF BB and BF 80.
  const DecodeCase cases[] = {
      {"", "", "UTF-8"},
      {"\xFF\xFE", "", "UTF-16LE"},
      {"\xFE\xFF", "", "UTF-16BE"},
      {"\xFF\xFE" "A\0"s, "A", "UTF-16LE"},
      {"\xFE\xFF\0A"s, "A", "UTF-16BE"},
      {"\xFF\xFE\xFF\xFE", "\uFEFF", "UTF-16LE"},              // a second mark is content
      {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\U0001F600", "UTF-16LE"},  // surrogate pair
      {"\xFF\xFE" "A", "stream did not contain valid UTF-16LE", nullptr},
      {"\xFE\xFF\0"s, "stream did not contain valid UTF-16BE", nullptr},
      {"\xFF\xFE\x00\xD8"s, "stream did not contain valid UTF-16LE", nullptr},             // lead at the end
      {"\xFF\xFE\x00\xDC" "A\0"s, "stream did not contain valid UTF-16LE", nullptr},       // lone trail
      {"\xFE\xFF\xD8\x00\x00" "A"s, "stream did not contain valid UTF-16BE", nullptr},     // lead without trail
      {"\xEF\xBB\xBF" "a", "\uFEFF" "a", "UTF-8"},
      {"A\0B\0"s, "A\0B\0"s, "UTF-8"},  // UTF-16LE without a mark is valid UTF-8
      {"\xD6\xD0\xCE\xC4", "中文", "GB18030"},
      {"\xEF\xBB\xBF\x80", "\u9518\u7E3A", "GB18030"},  // a UTF-8 mark gets no special treatment
      {"\xFF", not_utf8 + "invalid utf-8 sequence of 1 bytes from index 0", nullptr},
      {"\xD6\xD0\0"s, not_utf8 + "invalid utf-8 sequence of 1 bytes from index 0", nullptr},  // valid GB18030, but NUL
      {"ok\xE4", not_utf8 + "incomplete utf-8 byte sequence from index 2", nullptr},
      {"ab\xE1\x80\x41\xFF", not_utf8 + "invalid utf-8 sequence of 2 bytes from index 2", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    auto decoded = decode_text_bytes(c.bytes);
    if (c.encoding) {
      // Fatal, since the next lines read through decoded.
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(decoded->content, c.content_or_error);
      EXPECT_EQ(decoded->encoding, c.encoding);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error(), c.content_or_error);
    }
  }
}

TEST(DecodeTextBytes, SerialisesContentAndEncoding) {
  EXPECT_EQ(Json(DecodedText{"x", "UTF-8"}), (Json{{"content", "x"}, {"encoding", "UTF-8"}}));
}

std::optional<std::string> gb(std::string_view bytes) {
  return decode_gb18030({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// A four-byte code stands for a pointer, ((b1 - 0x81) * 10 + b2 - 0x30) * 1260 + (b3 - 0x81) * 10
// + b4 - 0x30, and pointers from 189000 on map to U+10000 and up. For E3 32 9A 35 that is 1234800
// + 2520 + 250 + 5 = 1237575; less 189000 it is 0xFFFFF, which gives U+10FFFF, the last valid
// character. Stray, cut or unmapped codes give nullopt for the whole input, not a partial text.
TEST(Gb18030, FollowsTheEncodingStandard) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"abc", "abc"},
      {"\x80", "\u20AC"},
      {"\xA1\xA1", "\u3000"},
      {"\xA3\xA0", "\u3000"},
      {"\xA6\xD9", "\uFE10"},  // mappings of the 2022 edition
      {"\xFE\x59", "\u9FB4"},
      {"\x81\x30\x81\x30", "\u0080"},
      {"\x82\x35\x8F\x33", "\u9FA6"},
      {"\x81\x35\xF4\x37", "\uE7C7"},  // the one pointer outside the ranges table
      {"\x84\x31\xA4\x39", "\uFFFF"},
      {"\x90\x30\x81\x30", "\U00010000"},
      {"\xE3\x32\x9A\x35", "\U0010FFFF"},
      {"x\xD6\xD0y", "x中y"},
      {"\x84\x31\xA5\x30", std::nullopt},  // between the BMP and the supplementary ranges
      {"\xFE\x39\xFE\x39", std::nullopt},  // beyond U+10FFFF
      {"\xFF", std::nullopt},
      {"\x81\x7F", std::nullopt},
      {"\x81\x30\x81", std::nullopt},
      {"\x81\x30\x41\x30", std::nullopt},
      {"\x81", std::nullopt},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(gb(bytes), expected) << ::testing::PrintToString(bytes);
}

TEST(Gb18030, EveryFourByteBmpPointerGivesOneScalarValue) {
  // 39419 is the pointer of 84 31 A4 39, which is U+FFFF; the next one, 84 31 A5 30, is refused in
  // the test above.
  for (std::uint32_t pointer = 0; pointer <= 39419; ++pointer) {
    // Splits the pointer back into its four bytes. For 39419 the parts are 3, 1, 35 and 9, giving
    // 84 31 A4 39.
    const std::string bytes{static_cast<char>(0x81 + pointer / 12600), static_cast<char>(0x30 + pointer / 1260 % 10),
                            static_cast<char>(0x81 + pointer / 10 % 126), static_cast<char>(0x30 + pointer % 10)};
    auto text = gb(bytes);
    // Fatal, so that a broken range reports its first pointer and not thousands of them.
    ASSERT_TRUE(text) << pointer;
    ASSERT_TRUE(is_valid_utf8(*text)) << pointer;  // never a surrogate
  }
}

// The length counts the bytes that could still begin a character, so E1 80 41 reports 2, while E0
// 80 80 reports 1 because 80 may not follow E0. "Incomplete" is kept for input that ends in the
// middle of a sequence that was fine so far.
TEST(Utf8, DescribesTheFirstError) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"a\x80", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // surrogate
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
      {"\xE1\x80\x41", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"12345678\xF0\x90\x80\x41", "invalid utf-8 sequence of 3 bytes from index 8"},
      {"ab\xC3", "incomplete utf-8 byte sequence from index 2"},
      {"\xF0\x90\x80", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& [bytes, text] : cases) {
    auto error = find_utf8_error(bytes);
    ASSERT_TRUE(error) << text;
    EXPECT_EQ(describe_utf8_error(*error), text);
  }
  EXPECT_FALSE(find_utf8_error("plain ascii and 中文 and \U0010FFFF"));
}

// One U+FFFD stands for a whole broken part, not for each byte: E1 80 becomes a single mark, and
// the 0x41 after it survives as "A".
TEST(Utf8, LossyReplacesEachIllFormedPart) {
  EXPECT_EQ(utf8_lossy("a\xFF" "b"), "a\uFFFD" "b");
  EXPECT_EQ(utf8_lossy("\xE1\x80\x41"), "\uFFFD" "A");
  EXPECT_EQ(utf8_lossy("ab\xE1\x80"), "ab\uFFFD");
  EXPECT_EQ(utf8_lossy("fine 中文"), "fine 中文");
}

}  // namespace
}  // namespace tiru
