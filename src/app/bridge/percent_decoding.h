#pragma once
#include <string>
#include <string_view>

namespace tiru {

// Decodes %XX escapes; a "%" that does not start a valid escape stays as it is.
std::string percent_decode(std::string_view s);

}  // namespace tiru
