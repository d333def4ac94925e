#pragma once
#include <optional>
#include <string>

namespace tiru::pac_eval {

// Runs the script in a fresh JavaScript context that offers only the auto-configuration
// functions, and answers FindProxyForURL(url, host); none when the script fails or answers
// something other than a string.
std::optional<std::string> find_proxy_for_url(const std::string& script, const std::string& url,
                                              const std::string& host);

}  // namespace tiru::pac_eval
