/*
 * Reads a Range header against a known body size. Text that does not parse leads to the whole
 * body, while a well-formed range with nothing to give is unsatisfiable; a partial result has
 * first <= last < size.
 */
#include "app/bridge/byte_range.h"

#include <charconv>
#include <fmt/format.h>
#include <optional>

namespace tiru {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text must be digits: a sign, trailing characters or a value past 64 bits gives none.
std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

}  // namespace

std::string ByteRange::content_range(std::uint64_t size) const {
  if (kind == Kind::unsatisfiable) return fmt::format("bytes */{}", size);
  return fmt::format("bytes {}-{}/{}", first, last, size);
}

ByteRange parse_byte_range(std::string_view header, std::uint64_t size) {
  const ByteRange whole{};
  header = trim(header);
  if (!header.starts_with("bytes=")) return whole;
  std::string_view spec = trim(header.substr(6));
  if (spec.find(',') != std::string_view::npos) return whole;
  auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  auto from = trim(spec.substr(0, dash));
  auto to = trim(spec.substr(dash + 1));

  if (from.empty()) {  // suffix: the last n bytes
    auto n = number(to);
    if (!n) return whole;
    if (*n == 0 || size == 0) return {ByteRange::Kind::unsatisfiable};
    // For 1000 bytes, "bytes=-200" gives 800-999, and "bytes=-5000" is cut to 1000 and gives
    // 0-999.
    std::uint64_t take = std::min(*n, size);
    return {ByteRange::Kind::partial, size - take, size - 1};
  }
  auto first = number(from);
  if (!first) return whole;
  // Without the zero case, size - 1 would wrap to the largest value.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!to.empty()) {
    auto end = number(to);
    // Judged before the size is looked at, so "bytes=9-3" is malformed and never unsatisfiable.
    if (!end || *end < *first) return whole;
    // An end past the body is cut: "bytes=900-5000" of 1000 gives 900-999.
    last = std::min(*end, last);
  }
  if (*first >= size) return {ByteRange::Kind::unsatisfiable};
  return {ByteRange::Kind::partial, *first, last};
}

}  // namespace tiru
