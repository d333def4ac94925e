/*
 * Trims by decoding one code point at a time, first from the front and then from the end.
 * Malformed bytes stop the trimming and stay in the text. The answer is a view into the caller's
 * text, which must outlive it.
 */
#include "docs/audio_meta_trim.h"

#include <optional>

namespace tiru {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point that starts `text` and its length in bytes; none when malformed.
std::optional<std::pair<char32_t, std::size_t>> first_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || text.size() < length) return std::nullopt;
  // The mask keeps the lead byte's payload bits. For C2 A0, 0xC2 & 0x1F gives 2, and the loop
  // makes (2 << 6) | 0x20 = 0xA0, the no-break space.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return std::pair{c, length};
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (auto first = first_code_point(text)) {
    if (!is_white_space(first->first)) break;
    text.remove_prefix(first->second);
  }
  while (!text.empty()) {
    // Steps back over continuation bytes to a possible lead byte, looking at four bytes at most,
    // the longest UTF-8 sequence.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && text.size() - start < 4) --start;
    auto last = first_code_point(text.substr(start));
    // The code point must end exactly at the end of the text: a space followed by a stray 0x80
    // decodes as one byte, falls short, and is kept.
    if (!last || start + last->second != text.size() || !is_white_space(last->first)) break;
    text.remove_suffix(last->second);
  }
  return text;
}

}  // namespace tiru
