#pragma once
// Text of unknown encoding: byte-order mark, then strict UTF-8, then GB18030; nothing lossy.
#include <expected>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tiru {

struct DecodedText {
  std::string content;   // valid UTF-8, whatever the file's encoding was
  std::string encoding;  // "UTF-8", "UTF-16LE", "UTF-16BE" or "GB18030"
};
void to_json(Json& j, const DecodedText& text);
std::string json_text(const DecodedText& text);

// Text found to be valid UTF-8 where it was read, so that its reply is written without another check.
struct Utf8Text {
  std::string text;
  friend bool operator==(const Utf8Text& a, std::string_view b) { return a.text == b; }
};
std::string json_text(const Utf8Text& text);

// Valid UTF-8 is answered as it is, without a copy.
std::expected<DecodedText, std::string> decode_text_bytes(std::string bytes);

// "stream did not contain valid UTF-8": what a strict UTF-8 read answers.
extern const char* const kNotUtf8Text;

}  // namespace tiru
