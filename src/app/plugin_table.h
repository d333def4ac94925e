#pragma once
#include <functional>
#include <map>
#include <string>

#include "app/window_permissions.h"
#include "core/reply.h"

namespace tiru {

// A built-in framework command: the JSON arguments, the calling window, and the resolver
// through which it answers once (at once or later, on the main thread).
using PluginHandler =
    std::function<void(const Json& args, const std::string& window, std::function<void(Reply)> resolve)>;

// The framework's own commands ("plugin:<plugin>|<command>"), each run only for the
// windows that the permissions name.
class PluginTable {
 public:
  explicit PluginTable(const WindowPermissions& permissions) : permissions_(permissions) {}

  void add(const std::string& plugin, const std::string& command, PluginHandler handler);

  // Answers through `resolve`: a refusal when the window may not call it, "not available
  // yet" for a granted command that has no handler, else the handler's answer.
  void call(const std::string& name, const Json& args, const std::string& window,
            std::function<void(Reply)> resolve) const;

  static bool is_plugin_call(std::string_view name) { return name.starts_with("plugin:"); }

 private:
  const WindowPermissions& permissions_;
  std::map<std::string, PluginHandler, std::less<>> handlers_;
};

}  // namespace tiru
