#pragma once
// Proxies named by the environment (https_proxy, http_proxy, all_proxy and their upper-case forms).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiru::system_proxy {

// Looks up one environment variable; none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup process_environment();

// The proxy URL of one variable's value ("http://user:secret@proxy:3128/" gives
// "http://proxy:3128"), or none when it names no usable HTTP or SOCKS5 proxy with a port.
std::optional<std::string> env_proxy(std::string_view value);

// The proxies of the variables, HTTPS first, then HTTP, then the one for all protocols.
std::vector<std::string> env_proxies(const EnvLookup& env);

}  // namespace tiru::system_proxy
