#pragma once
// The system's save panel for the page: the chosen path, or null when the user cancels.
#include <functional>
#include <optional>
#include <string>

#include "app/windows/native_windows.h"
#include "core/app_handle.h"

namespace tiru {

// Answers once, from the panel's response; the main loop keeps running meanwhile. An empty
// `dir` counts as none.
void save_dialog_native(AppHandle& app, const std::string& default_name, const std::optional<std::string>& dir,
                        std::function<void(NativeWindows::SavePanelOutcome)> answer);

}  // namespace tiru
