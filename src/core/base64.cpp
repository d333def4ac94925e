/*
 * Converts between bytes and base64 text through one alphabet string, from which the reverse table
 * is built at compile time. Decoding makes two passes: the first rejects bad characters and counts
 * symbols and padding, so the second can assemble bytes without looking for invalid symbols again.
 * Encoding has no error path and pads its last quad.
 */
#include "core/base64.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

namespace tiru {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

// Maps each character code to its 6-bit value. Values end at 63, so the 0xFF marker cannot be
// mistaken for one.
constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<std::uint8_t>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kDecode = make_decode_table();

std::string invalid_symbol(std::uint8_t byte, std::size_t offset) {
  return fmt::format("Invalid symbol {}, offset {}.", byte, offset);
}

}  // namespace

std::expected<Bytes, std::string> base64_decode(std::string_view text) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();

  // Symbols first; padding may only close the last quad, from its third place on.
  std::size_t symbols = 0, pads = 0, first_pad = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (in[i] == '=') {
      if (i % 4 < 2) return std::unexpected(invalid_symbol('=', i));
      if (pads++ == 0) first_pad = i;
      continue;
    }
    // A symbol after padding is blamed on the first pad: "AB=C" reports '=' at offset 2, not 'C'.
    if (pads > 0) return std::unexpected(invalid_symbol('=', first_pad));
    if (kDecode[in[i]] == kInvalid) return std::unexpected(invalid_symbol(in[i], i));
    ++symbols;
  }
  // One leftover symbol carries 6 bits, too few for a byte.
  if (symbols % 4 == 1) return std::unexpected(fmt::format("Invalid input length: {}", symbols));
  if ((symbols + pads) % 4 != 0) return std::unexpected(std::string("Invalid padding"));

  Bytes out;
  out.reserve(symbols / 4 * 3 + 2);
  std::size_t i = 0;
  for (; i + 4 <= symbols; i += 4) {
    const std::uint32_t v = kDecode[in[i]] << 18 | kDecode[in[i + 1]] << 12 | kDecode[in[i + 2]] << 6 | kDecode[in[i + 3]];
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
  }
  const std::size_t rest = symbols - i;  // 0, 2 or 3
  if (rest > 0) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < rest; ++k) v |= std::uint32_t{kDecode[in[i + k]]} << (18 - 6 * k);
    const std::size_t whole = rest - 1;  // bytes the symbols carry completely
    // The bits below the last whole byte must be zero, so that each byte sequence has one
    // spelling. "QQ==" gives v = 0x410000, nothing under the mask 0xFFFF, and yields 0x41; "QR=="
    // gives 0x411000 and is refused.
    const std::uint32_t unused = v & (0xFFFFFFu >> (8 * whole));
    if (unused != 0) return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.", in[i + rest - 1], i + rest - 1));
    for (std::size_t k = 0; k < whole; ++k) out.push_back(static_cast<std::uint8_t>(v >> (16 - 8 * k)));
  }
  return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(kAlphabet[(v >> shift) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // Missing bytes stay zero, which is what the decoder demands of the unused bits.
    std::uint32_t v = bytes[i] << 16;
    if (rest == 2) v |= bytes[i + 1] << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace tiru
