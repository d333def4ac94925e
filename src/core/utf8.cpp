/*
 * Validates, repairs and builds UTF-8. find_utf8_error does the scanning: is_valid_utf8 asks only
 * whether it found anything, and utf8_lossy calls it again on the remainder after each error.
 * append_utf8 goes the other way, from a code point to bytes.
 */
#include "core/utf8.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

namespace tiru {

namespace {

// Length of the ASCII run at the start, eight bytes at a time.
std::size_t ascii_prefix(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    // The mask picks the top bit of each byte, set only in non-ASCII bytes, so byte order does not
    // matter. The loop below finds the exact position.
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

std::optional<Utf8Error> find_utf8_error(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    i += ascii_prefix(p + i, n - i);
    if (i >= n) break;
    const std::uint8_t b = p[i];
    std::size_t extra;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      // E0 followed by 80 to 9F would be an overlong form; ED followed by A0 to BF would be a
      // surrogate.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      // F0 needs a second byte of at least 90 to reach U+10000, and F4 at most 8F to stay within
      // U+10FFFF.
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      // Takes stray continuation bytes, C0 and C1, which could only start overlong forms, and F5
      // to FF.
      return Utf8Error{i, 1};
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= n) return Utf8Error{i, std::nullopt};
      const std::uint8_t c = p[i + k];
      const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      // The rejected byte is not counted, so it can be read again as a new start: E2 82 41 gives
      // length 2 and keeps the 41.
      if (!ok) return Utf8Error{i, k};
    }
    i += extra + 1;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) { return !find_utf8_error(bytes); }

std::string describe_utf8_error(const Utf8Error& error) {
  if (error.error_len) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error.error_len, error.valid_up_to);
  return fmt::format("incomplete utf-8 byte sequence from index {}", error.valid_up_to);
}

// The value is not checked, so callers must not pass a surrogate or anything above U+10FFFF.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf8_lossy(std::string_view bytes) {
  auto error = find_utf8_error(bytes);
  if (!error) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  while (error) {
    out.append(bytes.substr(0, error->valid_up_to));
    out.append("\xEF\xBF\xBD");
    // Without a length the input ended inside a sequence, so value_or drops the whole tail and one
    // U+FFFD stands for it.
    bytes.remove_prefix(error->valid_up_to + error->error_len.value_or(bytes.size() - error->valid_up_to));
    error = find_utf8_error(bytes);
  }
  out.append(bytes);
  return out;
}

}  // namespace tiru
