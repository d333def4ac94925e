#include "core/gb18030_decoder.h"

#include <algorithm>

#include "core/gb18030_index.h"
#include "core/utf8.h"

namespace tiru {

namespace {

// The standard's "index gb18030 ranges code point"; none for pointers outside the ranges.
std::optional<char32_t> ranges_code_point(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return std::nullopt;
  if (pointer == 7457) return 0xE7C7;
  auto after = std::upper_bound(gb18030::kRanges.begin(), gb18030::kRanges.end(), pointer,
                                [](std::uint32_t p, const gb18030::RangeStart& r) { return p < r.pointer; });
  const auto& start = *(after - 1);  // the first range starts at pointer 0
  return start.code_point + (pointer - start.pointer);
}

bool in(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; }

}  // namespace

std::optional<std::string> decode_gb18030(std::span<const std::uint8_t> bytes, OnMalformed on_malformed) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  // False in fatal mode; otherwise writes U+FFFD.
  auto malformed = [&] {
    if (on_malformed == OnMalformed::fail) return false;
    append_utf8(out, 0xFFFD);
    return true;
  };
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t first = bytes[i];
    if (first < 0x80) {
      out.push_back(static_cast<char>(first));
      ++i;
      continue;
    }
    if (first == 0x80) {
      append_utf8(out, 0x20AC);
      ++i;
      continue;
    }
    if (first == 0xFF) {
      if (!malformed()) return std::nullopt;
      ++i;
      continue;
    }
    // A sequence cut by the end of the input is one malformed sequence.
    if (i + 1 >= n) return malformed() ? std::optional(std::move(out)) : std::nullopt;
    const std::uint8_t second = bytes[i + 1];
    if (in(second, 0x30, 0x39)) {
      // Four bytes: first 81-FE, second 30-39, third 81-FE, fourth 30-39. A wrong third or fourth byte
      // ends the sequence after the first: decoding resumes at the second.
      if (i + 2 >= n || (in(bytes[i + 2], 0x81, 0xFE) && i + 3 >= n))
        return malformed() ? std::optional(std::move(out)) : std::nullopt;
      if (!in(bytes[i + 2], 0x81, 0xFE) || !in(bytes[i + 3], 0x30, 0x39)) {
        if (!malformed()) return std::nullopt;
        ++i;
        continue;
      }
      const std::uint32_t pointer = (first - 0x81) * 12600u + (second - 0x30) * 1260u + (bytes[i + 2] - 0x81) * 10u +
                                    (bytes[i + 3] - 0x30);
      i += 4;
      if (auto cp = ranges_code_point(pointer)) append_utf8(out, *cp);
      else if (!malformed()) return std::nullopt;
      continue;
    }
    if (in(second, 0x40, 0x7E) || in(second, 0x80, 0xFE)) {
      const std::size_t pointer = (first - 0x81) * 190u + (second - (second < 0x7F ? 0x40 : 0x41));
      append_utf8(out, gb18030::kIndex[pointer]);  // every two-byte pointer is mapped
      i += 2;
      continue;
    }
    // A wrong second byte: an ASCII one is read again on its own.
    if (!malformed()) return std::nullopt;
    i += second < 0x80 ? 1 : 2;
  }
  return out;
}

}  // namespace tiru
