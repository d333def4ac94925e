/*
 * Turns a proposed name into a storable one by repairing it to valid UTF-8, decoding it to code
 * points, replacing, trimming and encoding again. For example, " ..a:b.png " becomes "a-b.png".
 */
#include "files/markdown_asset_names.h"

#include <algorithm>
#include <vector>

#include "core/utf8.h"

namespace tiru {

namespace {

constexpr std::string_view kFallbackName = "image.png";
constexpr std::string_view kReplacedSymbols = "\"*/:<>?\\|";

// One scalar value from valid UTF-8 at `pos`, which moves past it.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The shift leaves just the lead byte's payload bits: for E4 B8 AD the length is 3, the mask
  // 0x0F and the start value 4, and the loop then gives U+4E2D.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) value = value << 6 | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  pos += length;
  return value;
}

bool becomes_dash(char32_t c) {
  // The bound below 0x80 comes before the cast, since U+013A cut down to one byte would match ":".
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c < 0x80 && kReplacedSymbols.find(static_cast<char>(c)) != std::string_view::npos);
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string safe_asset_name(std::string_view proposed) {
  const std::string text = utf8_lossy(proposed);
  std::vector<char32_t> chars;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = next_code_point(text, pos);
    // Replacing comes before trimming, so a leading tab stays as "-".
    chars.push_back(becomes_dash(c) ? U'-' : c);
  }
  auto first = std::find_if_not(chars.begin(), chars.end(), is_white_space);
  // The backward search stops at `first`, so a name of white space alone gives an empty range.
  auto last = std::find_if_not(chars.rbegin(), std::make_reverse_iterator(first), is_white_space).base();
  first = std::find_if(first, last, [](char32_t c) { return c != U'.'; });
  if (first == last) return std::string(kFallbackName);
  std::string name;
  for (auto it = first; it != last; ++it) append_utf8(name, *it);
  return name;
}

}  // namespace tiru
