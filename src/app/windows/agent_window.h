#pragma once
// The agent window: the interface's chat in a second, smaller window, at most one at a time, whose
// life is tied to the main window's.
#include <expected>
#include <string>
#include <string_view>

#include "app/windows/app_config.h"
#include "app/windows/native_windows.h"
#include "core/app_handle.h"

namespace tiru {

// The event every window gets once the agent window is gone.
inline constexpr std::string_view kAgentClosedEvent = "tiru-agent:closed";

WindowConfig agent_window_config();

// On the main thread: brings the agent window forward, or makes it when there is none.
NativeWindows::Outcome open_or_raise_agent_window(NativeWindows& windows);

// The commands. open_agent_window runs off the main thread and hands its window work to it.
std::expected<void, std::string> open_agent_window(AppHandle& app);
std::expected<void, std::string> close_agent_window(AppHandle& app);

// A window is gone: the main window takes the agent window with it; the agent window's end is
// told to every window.
void on_window_destroyed(AppHandle& app, NativeWindows& windows, std::string_view label);

}  // namespace tiru
