#pragma once
// The label table and the single-byte indexes of the Encoding Standard; the data lives in the generated
// whatwg_encoding_tables.cpp.
#include <array>
#include <string_view>

namespace tiru::whatwg {

inline constexpr std::size_t kLabelCount = 228;
inline constexpr std::size_t kSingleByteCount = 29;

// A label (lower case) and the name of its encoding (lower case); sorted by label.
struct Label {
  std::string_view label;
  std::string_view encoding;
};
extern const std::array<Label, kLabelCount> kLabels;

// The code points of the bytes 0x80 to 0xFF; U+FFFD where the index has none. Sorted by name.
struct SingleByteIndex {
  std::string_view encoding;
  std::array<char16_t, 128> code_points;
};
extern const std::array<SingleByteIndex, kSingleByteCount> kSingleByte;

}  // namespace tiru::whatwg
