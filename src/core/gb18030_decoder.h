#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tiru {

// The Encoding Standard's gb18030 decoder in fatal mode: none at the first malformed sequence.
std::optional<std::string> decode_gb18030(std::span<const std::uint8_t> bytes);

}  // namespace tiru
