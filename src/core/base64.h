#pragma once
// Standard base64 (RFC 4648 alphabet with "+" and "/"), strict: canonical padding, no white space,
// no non-zero trailing bits.
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace tiru {

// Errors: "Invalid symbol {byte}, offset {offset}.", "Invalid input length: {symbols}",
// "Invalid last symbol {byte}, offset {offset}.", "Invalid padding".
std::expected<Bytes, std::string> base64_decode(std::string_view text);

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace tiru
