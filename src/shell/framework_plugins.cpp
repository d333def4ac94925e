// The framework's built-in commands that the bridge itself provides: events between the
// windows, the page's listeners, and the application's identity; then the other plugins.
#include "shell/plugin_args.h"
#include "shell/shell.h"

namespace tiru {
namespace {

Json payload_arg(const Json& args) { return args.is_object() && args.contains("payload") ? args.at("payload") : Json(); }

}  // namespace

void Shell::add_framework_plugins() {
  auto answer = [](Json value) {
    return [value](const Json&, const std::string&, std::function<void(Reply)> resolve) {
      resolve(Reply::of_json(value));
    };
  };
  const AppConfig& config = context_->config;
  plugins_->add("app", "name", answer(config.product_name));
  plugins_->add("app", "version", answer(config.version));
  plugins_->add("app", "identifier", answer(config.identifier));

  plugins_->add("event", "emit", [this](const Json& args, const std::string&, std::function<void(Reply)> resolve) {
    emit(text_arg(args, "event"), payload_arg(args));
    resolve(Reply::of_json(nullptr));
  });
  plugins_->add("event", "emit_to", [this](const Json& args, const std::string&, std::function<void(Reply)> resolve) {
    emit_to(text_arg(args, "target"), text_arg(args, "event"), payload_arg(args));
    resolve(Reply::of_json(nullptr));
  });
  plugins_->add("event", "listen", [this](const Json& args, const std::string& window, std::function<void(Reply)> resolve) {
    listeners_.listen(window, text_arg(args, "event"));
    resolve(Reply::of_json(nullptr));
  });
  plugins_->add("event", "unlisten",
                [this](const Json& args, const std::string& window, std::function<void(Reply)> resolve) {
                  listeners_.unlisten(window, text_arg(args, "event"));
                  resolve(Reply::of_json(nullptr));
                });

  add_dialog_plugin();
  add_window_plugin();
  add_system_plugins();
}

}  // namespace tiru
