#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tiru {

// Reason texts of the JSON reader when a value does not have the expected kind.
std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(const Json& value, std::string_view expected);

// An integer from 0 to `max`, else the reader's reason naming `expected` ("u32").
std::expected<std::uint64_t, std::string> unsigned_in(const Json& value, std::uint64_t max, std::string_view expected);
// A string, else the reader's reason.
std::expected<std::string, std::string> string_of(const Json& value);

}  // namespace tiru
