#include "core/utf16_decoder.h"

#include "core/utf8.h"

namespace tiru {

std::optional<std::string> decode_utf16(std::span<const std::uint8_t> bytes, Utf16Order order) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  char32_t lead = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char32_t unit = order == Utf16Order::little_endian ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1];
    const bool is_lead = unit >= 0xD800 && unit <= 0xDBFF;
    const bool is_trail = unit >= 0xDC00 && unit <= 0xDFFF;
    if (lead != 0) {
      if (!is_trail) return std::nullopt;
      append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
      lead = 0;
    } else if (is_lead) {
      lead = unit;
    } else if (is_trail) {
      return std::nullopt;
    } else {
      append_utf8(out, unit);
    }
  }
  if (lead != 0) return std::nullopt;
  return out;
}

}  // namespace tiru
