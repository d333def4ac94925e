/*
 * Finds encodings by label and single-byte indexes by name, and decodes bytes with such an index.
 * Both lookups are binary searches, so they depend on the tables staying sorted.
 */
#include "core/whatwg_encoding.h"

#include <algorithm>

#include "core/utf8.h"
#include "core/whatwg_encoding_tables.h"

namespace tiru {

std::optional<std::string_view> encoding_for_label(std::string_view label) {
  constexpr std::string_view kAsciiSpace = "\t\n\f\r ";
  const auto first = label.find_first_not_of(kAsciiSpace);
  // Empty and all-space labels end here, so the trimmed label has at least one character.
  if (first == std::string_view::npos) return std::nullopt;
  label = label.substr(first, label.find_last_not_of(kAsciiSpace) - first + 1);
  std::string lower(label);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto it = std::ranges::lower_bound(whatwg::kLabels, std::string_view(lower), {}, &whatwg::Label::label);
  // lower_bound gives the first entry not below the key, so a miss lands on another label or the
  // end.
  if (it == whatwg::kLabels.end() || it->label != lower) return std::nullopt;
  // This view comes from the table, not from the local lower, so it outlives the call.
  return it->encoding;
}

const std::array<char16_t, 128>* single_byte_index(std::string_view encoding) {
  auto it = std::ranges::lower_bound(whatwg::kSingleByte, encoding, {}, &whatwg::SingleByteIndex::encoding);
  if (it == whatwg::kSingleByte.end() || it->encoding != encoding) return nullptr;
  return &it->code_points;
}

std::string decode_single_byte(std::span<const std::uint8_t> bytes, const std::array<char16_t, 128>& index) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::uint8_t b : bytes) {
    if (b < 0x80) out.push_back(static_cast<char>(b));
    else append_utf8(out, index[b - 0x80]);
  }
  return out;
}

}  // namespace tiru
