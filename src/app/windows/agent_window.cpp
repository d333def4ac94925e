/*
 * Opens, raises and closes the single agent window and ties it to the main one.
 */
#include "app/windows/agent_window.h"

namespace tiru {

WindowConfig agent_window_config() {
  WindowConfig config;
  config.label = std::string(kAgentWindow);
  config.url = "index.html?agentWindow=1";
  config.title = "Tiru AI";
  config.width = 440;
  config.height = 640;
  config.min_width = 320;
  config.min_height = 360;
  return config;
}

// Checking and creating both happen in one main-thread call, so two quick requests can't each find
// no window and make two.
NativeWindows::Outcome open_or_raise_agent_window(NativeWindows& windows) {
  if (windows.exists(kAgentWindow)) return windows.bring_forward(kAgentWindow);
  return windows.create(agent_window_config());
}

std::expected<void, std::string> open_agent_window(AppHandle&) {
  return native_windows().run_on_main(open_or_raise_agent_window);
}

// Closing a window that isn't there counts as success.
std::expected<void, std::string> close_agent_window(AppHandle&) {
  NativeWindows& windows = native_windows();
  if (!windows.exists(kAgentWindow)) return {};
  return windows.request_close(kAgentWindow);
}

// Closing the main window only requests the agent window's close; the event follows when that
// window's own destruction comes back through here.
void on_window_destroyed(AppHandle& app, NativeWindows& windows, std::string_view label) {
  if (label == kMainWindow) {
    if (windows.exists(kAgentWindow)) (void)windows.request_close(kAgentWindow);
  } else if (label == kAgentWindow) {
    app.emit(std::string(kAgentClosedEvent), nullptr);
  }
}

}  // namespace tiru
