#include "app/desktop/system_proxy_gsettings.h"

#include <gio/gio.h>

#include <memory>

#include "app/desktop/gobject_ptr.h"
#include "app/desktop/system_proxy_candidate.h"

namespace tiru::system_proxy {
namespace {

using Settings = GObjectPtr<GSettings>;

std::string string_setting(GSettings* settings, const char* key) {
  std::unique_ptr<char, decltype(&g_free)> value(g_settings_get_string(settings, key), g_free);
  return value ? value.get() : "";
}

// The proxy URL of one manual kind: its host and a port from 1 to 65535.
std::optional<std::string> manual_proxy(GSettings* proxy, const char* kind, const char* scheme) {
  Settings settings(g_settings_get_child(proxy, kind));
  int port = g_settings_get_int(settings.get(), "port");
  if (port < 0 || port > 65535) return std::nullopt;
  return candidate(scheme, string_setting(settings.get(), "host"), static_cast<std::uint16_t>(port));
}

}  // namespace

std::optional<DesktopProxySettings> read_desktop_proxy_settings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return std::nullopt;
  std::unique_ptr<GSettingsSchema, decltype(&g_settings_schema_unref)> schema(
      g_settings_schema_source_lookup(source, "org.gnome.system.proxy", TRUE), g_settings_schema_unref);
  if (!schema) return std::nullopt;
  Settings proxy(g_settings_new_full(schema.get(), nullptr, nullptr));

  DesktopProxySettings found;
  std::string mode = string_setting(proxy.get(), "mode");
  if (mode == "manual") {
    push_unique(found.manual, manual_proxy(proxy.get(), "https", "http"));
    push_unique(found.manual, manual_proxy(proxy.get(), "http", "http"));
    push_unique(found.manual, manual_proxy(proxy.get(), "socks", "socks5h"));
  } else if (mode == "auto") {
    found.autoconfig_url = string_setting(proxy.get(), "autoconfig-url");
  }
  return found;
}

}  // namespace tiru::system_proxy
