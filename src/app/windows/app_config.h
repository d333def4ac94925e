#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/windows/window_permissions.h"
#include "core/json.h"

namespace tiru {

// A window that the configuration declares.
struct WindowConfig {
  std::string label;
  bool create = true;
  std::string url;
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool decorations = true;
  bool resizable = true;
};

// The application configuration, checked once when it is read.
struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::vector<WindowConfig> windows;
  std::vector<std::string> asset_scope;
  std::vector<std::string> opener_scope;
  WindowPermissions permissions;
  Json plugins;  // settings per plugin, as written
  Json bundle;
  std::optional<std::string> statistics_endpoint;  // "telemetry": {"endpoint": ...}; none sends nothing

  const WindowConfig* window(std::string_view label) const;
};

// The labels of the interface's windows; permissions may name only these.
inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kAgentWindow = "agent";

// Reads and validates the configuration; the error names the first problem found.
std::expected<AppConfig, std::string> parse_app_config(std::string_view text);

}  // namespace tiru
