#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/state_registry.h"

namespace tiru {

// What commands may ask of the running application. The shell implements it over
// GTK; tests use a fake. Every method may be called from any thread.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  StateRegistry& states() { return states_; }

  // Sends an event to every window of the interface.
  virtual void emit(const std::string& event, const Json& payload) = 0;
  // Sends one message through a progress channel that a page of `window` created.
  virtual void send_channel(const std::string& window, std::uint32_t channel, const Json& message) = 0;
  // The per-user application-support folder (not created here).
  virtual std::filesystem::path app_support_dir() const = 0;
  // A plugin's settings from the application configuration ("updater": endpoints, pubkey);
  // null when the configuration has none.
  virtual Json plugin_settings(const std::string& plugin) const {
    (void)plugin;
    return nullptr;
  }
  // Where usage statistics go; none unless the build names an endpoint.
  virtual std::optional<std::string> statistics_endpoint() const { return std::nullopt; }

 private:
  StateRegistry states_;
};

// The window that made a call.
struct WindowLabel {
  std::string label;
};

// A progress channel passed as an argument; messages arrive in order.
struct Channel {
  AppHandle* app = nullptr;
  std::string window;
  std::uint32_t id = 0;
  void send(const Json& message) const {
    if (app) app->send_channel(window, id, message);
  }
};

}  // namespace tiru
