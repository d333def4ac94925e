#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/on_malformed.h"

namespace tiru {

enum class Utf16Order { little_endian, big_endian };

// The Encoding Standard's UTF-16LE/BE decoder without its byte-order-mark handling. In fatal mode: none on
// an unpaired surrogate or an odd byte at the end; in replacement mode never none.
std::optional<std::string> decode_utf16(std::span<const std::uint8_t> bytes, Utf16Order order,
                                        OnMalformed on_malformed = OnMalformed::fail);

}  // namespace tiru
