#pragma once
#include <string>
#include <string_view>

#include "core/json.h"

namespace tiru {

// Reason texts of the JSON reader when a value does not have the expected kind.
std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(const Json& value, std::string_view expected);

}  // namespace tiru
