// The framework's built-in commands that the bridge itself provides: events between the
// windows, the page's listeners, and the application's identity; then the other plugins.
#include "core/command_binding.h"
#include "shell/shell.h"

namespace tiru {

// The event handlers capture this, so the rows must not be called once the Shell is gone. Each
// arg:: entry stands for the handler parameter at the same position, so the two lists must be
// changed together.
std::vector<CommandRow> Shell::framework_rows() {
  const AppConfig& config = context_->config;
  // Makes a handler that returns a fixed value. The value is copied into the closure when the rows
  // are built, so the handler does not read config later and would not notice a change to it.
  auto answer = [](Json value) { return [value] { return value; }; };
  std::vector<CommandRow> rows = {
      framework_command("app", "name", answer(config.product_name)),
      framework_command("app", "version", answer(app_version())),
      framework_command("app", "identifier", answer(config.identifier)),
      framework_command(
          "event", "emit", [this](const std::string& event, const Json& payload) { emit(event, payload); },
          arg::string("event"), arg::json("payload")),
      framework_command(
          "event", "emit_to",
          [this](const std::string& target, const std::string& event, const Json& payload) {
            emit_to(target, event, payload);
          },
          arg::string("target"), arg::string("event"), arg::json("payload")),
      framework_command(
          "event", "listen",
          [this](const WindowLabel& window, const std::string& event) { listeners_.listen(window.label, event); },
          arg::window(), arg::string("event")),
      framework_command(
          "event", "unlisten",
          [this](const WindowLabel& window, const std::string& event) { listeners_.unlisten(window.label, event); },
          arg::window(), arg::string("event")),
  };
  // The elements of an initializer list are const, so part is taken by value and the rows are
  // moved out of that copy.
  for (auto part : {dialog_rows(), window_rows(), system_rows()})
    for (auto& row : part) rows.push_back(std::move(row));
  return rows;
}

}  // namespace tiru
