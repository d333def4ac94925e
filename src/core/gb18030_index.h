#pragma once
// The gb18030 index and ranges of the Encoding Standard; the data lives in the generated gb18030_index.cpp.
#include <array>
#include <cstdint>

namespace tiru::gb18030 {

inline constexpr std::size_t kIndexSize = 23940;
inline constexpr std::size_t kRangeCount = 207;

// The code point of each two-byte pointer.
extern const std::array<char16_t, kIndexSize> kIndex;

// Where a run of consecutive four-byte pointers begins and the code point it begins at; sorted by pointer.
struct RangeStart {
  std::uint32_t pointer;
  std::uint32_t code_point;
};
extern const std::array<RangeStart, kRangeCount> kRanges;

}  // namespace tiru::gb18030
