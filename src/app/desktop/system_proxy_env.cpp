#include "app/desktop/system_proxy_env.h"

#include <glib.h>

#include <cstdlib>
#include <memory>

#include "app/desktop/system_proxy_candidate.h"

namespace tiru::system_proxy {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The proxy URL scheme for a scheme written in a variable; none for kinds that are not answered.
std::optional<std::string_view> proxy_scheme(std::string_view written) {
  std::string scheme = lower_ascii(written);
  if (scheme == "http") return "http";
  if (scheme == "socks5" || scheme == "socks5h") return "socks5h";
  return std::nullopt;
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::string> env_proxy(std::string_view value) {
  std::unique_ptr<char, decltype(&g_free)> text(g_utf8_make_valid(value.data(), static_cast<gssize>(value.size())),
                                                 g_free);
  std::string_view rest = trim_white_space(text.get());
  std::optional<std::string_view> scheme = "http";
  if (std::size_t separator = rest.find("://"); separator != std::string_view::npos) {
    scheme = proxy_scheme(rest.substr(0, separator));
    rest.remove_prefix(separator + 3);
  }
  if (!scheme) return std::nullopt;
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  HostPort parts = split_host_port(rest);
  std::optional<std::uint16_t> port = port_number(parts.port);
  if (!port) return std::nullopt;
  return candidate(*scheme, parts.host, *port);
}

std::vector<std::string> env_proxies(const EnvLookup& env) {
  std::vector<std::string> found;
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
    if (std::optional<std::string> value = env(name)) push_unique(found, env_proxy(*value));
  return found;
}

}  // namespace tiru::system_proxy
