#pragma once
// What the window commands and window rules may ask of the program's windows. The shell implements
// it over GTK; tests use a fake. Everything but run_on_main is called on the main thread.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/windows/app_config.h"

namespace tiru {

class NativeWindows {
 public:
  using Outcome = std::expected<void, std::string>;
  // The chosen path, none when the user cancelled, or an error text.
  using SavePanelOutcome = std::expected<std::optional<std::string>, std::string>;

  virtual ~NativeWindows() = default;

  virtual bool exists(std::string_view label) const = 0;
  // The same request a click on the window's close button makes; the page may hold it.
  virtual Outcome request_close(std::string_view label) = 0;
  // Unminimizes, shows and focuses the window.
  virtual Outcome bring_forward(std::string_view label) = 0;
  virtual Outcome create(const WindowConfig& config) = 0;
  // The toolkit's dark-theme preference for the window's title bar and menus.
  virtual void prefer_dark_theme(std::string_view label, bool dark) = 0;
  // Shows the save panel and answers once, from its response; never waits for it.
  virtual void show_save_panel(const std::string& default_name, const std::optional<std::string>& dir,
                               std::function<void(SavePanelOutcome)> answer) = 0;
  // Files dropped on the window at (x, y) in its own coordinates, as a text/uri-list: the page
  // hears of the local files among them. False when there were none (text, links).
  virtual bool drop_uri_list(std::string_view label, std::string_view uri_list, double x, double y) = 0;
  // For callers off the main thread: runs `job` there and waits for its outcome.
  virtual Outcome run_on_main(std::function<Outcome(NativeWindows&)> job) = 0;
};

// The windows of this process: none unless the shell (or a test) has installed its own.
NativeWindows& native_windows();

// Makes `replacement` the process's windows for this scope, then restores the previous ones.
class ScopedNativeWindows {
 public:
  explicit ScopedNativeWindows(NativeWindows& replacement);
  ~ScopedNativeWindows();
  ScopedNativeWindows(const ScopedNativeWindows&) = delete;
  ScopedNativeWindows& operator=(const ScopedNativeWindows&) = delete;

 private:
  NativeWindows* previous_;
};

}  // namespace tiru
