/*
 * Forwards a save request to the native windows, handing over the callback by move, so the outcome
 * reaches the caller through `answer` and not as a return value.
 */
#include "app/windows/save_panel.h"

namespace tiru {

void save_dialog_native(AppHandle&, const std::string& default_name, const std::optional<std::string>& dir,
                        std::function<void(NativeWindows::SavePanelOutcome)> answer) {
  std::optional<std::string> folder = dir && !dir->empty() ? dir : std::nullopt;
  native_windows().show_save_panel(default_name, folder, std::move(answer));
}

}  // namespace tiru
