#pragma once
// The desktop's proxy settings (GSettings "org.gnome.system.proxy").
#include <optional>
#include <string>
#include <vector>

namespace tiru::system_proxy {

struct DesktopProxySettings {
  std::vector<std::string> manual;  // proxy URLs of mode "manual": HTTPS, HTTP, then SOCKS
  std::string autoconfig_url;       // the script address of mode "auto"; empty otherwise
};

// None when the settings schema is not installed.
std::optional<DesktopProxySettings> read_desktop_proxy_settings();

}  // namespace tiru::system_proxy
