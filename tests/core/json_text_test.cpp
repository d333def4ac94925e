// Replies written straight into text must read back exactly as the JSON library would have written them.
#include "core/json_text.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/text_decoding.h"

namespace tiru {
namespace {

// Pushes byte by byte because the first one is NUL, which would end a C string. With 0x80 the
// result is the 128 ASCII characters, each valid UTF-8 on its own.
std::string every_byte_below(int end) {
  std::string text;
  for (int c = 0; c < end; ++c) text.push_back(static_cast<char>(c));
  return text;
}

TEST(JsonText, StringsAreEscapedAsTheLibraryEscapesThem) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"plain", "plain text"},
      {"every control character and all of ASCII", every_byte_below(0x80)},
      {"quotes and backslashes next to each other", R"("\\"\"\)"},
      {"escapes at both ends", "\nmiddle\t"},
      {"only escapes", "\r\n\r\n\x01\x1f"},
      {"two, three and four byte letters", "é中😀\u0080\u07FF\uFFFF"},
      {"a byte-order mark", "\uFEFFtext"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // The library's own dump is the reference, so no escape is spelled out by hand and both
    // writers must pick the same form for each character.
    EXPECT_EQ(json_string_text(text), Json(text).dump());
  }
}

// Brackets and commas are the caller's business through raw, while string adds the quotes and
// escapes itself. The large number is 2^64 - 1, which a signed 64-bit integer or a double could
// not hold exactly.
TEST(JsonText, NumbersBooleansAndRawTextTogether) {
  const std::string text = write_json_text([](auto& out) {
    out.raw("[");
    out.number(0);
    out.raw(",");
    out.number(18446744073709551615ULL);
    out.raw(",");
    out.boolean(true);
    out.raw(",");
    out.boolean(false);
    out.raw(",");
    out.string("x\"y");
    out.raw("]");
  });
  EXPECT_EQ(text, R"([0,18446744073709551615,true,false,"x\"y"])");
}

// DecodedText reads back as an object and Utf8Text as a bare string. Comparing parsed values
// leaves the order of keys open.
TEST(JsonText, TextRepliesReadBackAsTheirValues) {
  const DecodedText decoded{"line one\n\"two\"\t\x01 中", "GB18030"};
  EXPECT_EQ(Json::parse(json_text(decoded)), Json(decoded));
  const Utf8Text text{"a\\b\r\n😀"};
  EXPECT_EQ(Json::parse(json_text(text)), Json(text.text));
}

// Large replies get their buffer's pages faulted in before they are written: the text stays whole.
TEST(JsonText, LargeRepliesAreWrittenWhole) {
  std::string text(3 * kPrefaultFrom + 17, 'a');
  // Each newline takes two characters once escaped, so the output outgrows the input.
  for (std::size_t i = 0; i < text.size(); i += 4099) text[i] = '\n';
  const std::string written = json_string_text(text);
  EXPECT_EQ(written.size(), Json(text).dump().size());
  EXPECT_EQ(Json::parse(written).get<std::string>(), text);
}

}  // namespace
}  // namespace tiru
