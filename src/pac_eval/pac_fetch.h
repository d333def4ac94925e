#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace tiru::pac_eval {

// The script at an http, https or file address, fetched directly (never through a proxy);
// none when it cannot be fetched or is larger than `max_bytes`.
std::optional<std::string> fetch_script(const std::string& url, std::size_t max_bytes);

}  // namespace tiru::pac_eval
