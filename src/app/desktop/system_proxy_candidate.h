#pragma once
// Proxy URL texts: "http://host:port" or "socks5h://host:port", never with a user name or password.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tiru::system_proxy {

// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

// A port written in decimal, with an optional leading "+", from 0 to 65535.
std::optional<std::uint16_t> port_number(std::string_view text);

// "host:port" or "[v6]:port" split at the port's colon; the port is empty when there is none.
struct HostPort {
  std::string_view host;
  std::string_view port;
};
HostPort split_host_port(std::string_view authority);

// The proxy URL for a host setting and a port, or none when they do not make a usable one.
// A scheme and path around the host are dropped, and so are credentials before an "@".
std::optional<std::string> candidate(std::string_view scheme, std::string_view host, std::uint16_t port);

// Appends the text unless an equal one is already there.
void push_unique(std::vector<std::string>& list, std::optional<std::string> text);

}  // namespace tiru::system_proxy
