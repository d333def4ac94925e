/*
 * Keeps handlers under their full command name and runs one only after the window's permission and
 * then the handler's presence are checked.
 */
#include "app/plugin_table.h"

#include <fmt/format.h>

namespace tiru {

void PluginTable::add(const std::string& plugin, const std::string& command, PluginHandler handler) {
  handlers_[plugin_command_name(plugin, command)] = std::move(handler);
}

void PluginTable::call(const std::string& name, const Json& args, const std::string& window,
                       std::function<void(Reply)> resolve) const {
  if (!permissions_.allows(name, window)) return resolve(Reply::of_error(plugin_call_refused(name, window)));
  auto it = handlers_.find(name);
  if (it == handlers_.end()) return resolve(Reply::of_error(fmt::format("{} is not available yet", name)));
  // This catches only what a handler throws before it returns. The handler gets a copy of
  // `resolve`, so the original is still usable here.
  try {
    it->second(args, window, resolve);
  } catch (const std::exception& e) {
    resolve(Reply::of_error(fmt::format("{} failed: {}", name, e.what())));
  }
}

}  // namespace tiru
