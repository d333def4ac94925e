#include "core/utf16_decoder.h"

#include "core/utf8.h"

namespace tiru {

std::optional<std::string> decode_utf16(std::span<const std::uint8_t> bytes, Utf16Order order,
                                        OnMalformed on_malformed) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  // False in fatal mode; otherwise writes U+FFFD.
  auto malformed = [&] {
    if (on_malformed == OnMalformed::fail) return false;
    append_utf8(out, 0xFFFD);
    return true;
  };
  const std::size_t whole_units = bytes.size() & ~std::size_t{1};
  char32_t lead = 0;
  for (std::size_t i = 0; i < whole_units; i += 2) {
    const char32_t unit = order == Utf16Order::little_endian ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1];
    const bool is_lead = unit >= 0xD800 && unit <= 0xDBFF;
    const bool is_trail = unit >= 0xDC00 && unit <= 0xDFFF;
    if (lead != 0) {
      if (is_trail) {
        append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        lead = 0;
        continue;
      }
      lead = 0;
      if (!malformed()) return std::nullopt;
      // The unit after an unpaired lead surrogate is read again on its own.
    }
    if (is_lead) {
      lead = unit;
    } else if (is_trail) {
      if (!malformed()) return std::nullopt;
    } else {
      append_utf8(out, unit);
    }
  }
  // A pending lead surrogate and an odd last byte make one malformed sequence together.
  if ((lead != 0 || whole_units != bytes.size()) && !malformed()) return std::nullopt;
  return out;
}

}  // namespace tiru
