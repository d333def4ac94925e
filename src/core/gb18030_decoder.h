#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/on_malformed.h"

namespace tiru {

// The Encoding Standard's gb18030 decoder (also its decoder of GBK). In fatal mode: none at the first
// malformed sequence; in replacement mode never none.
std::optional<std::string> decode_gb18030(std::span<const std::uint8_t> bytes,
                                          OnMalformed on_malformed = OnMalformed::fail);

}  // namespace tiru
