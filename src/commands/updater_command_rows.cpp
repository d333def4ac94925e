/*
 * Binds the updater's commands and the closing of a resource, all working on one shared
 * UpdaterState. The state is looked up by type in the application's registry, so a call is refused
 * while none is registered. The page passes "rid" back as a plain number to name what a later
 * command acts on.
 */
#include "app/updater/updater_commands.h"
#include "commands/command_rows.h"

namespace tiru {

// The updater plugin (granted to the main window only) and the release of its handles.
std::vector<CommandRow> updater_command_rows() {
  using updater::UpdaterState;
  // check accepts a call without "proxy" or "timeout"; install needs both "rid" and "bytesRid" and
  // is refused if either is missing.
  return {
      framework_pool_command("updater", "check", updater::check, arg::state<UpdaterState>("state"),
                             arg::opt_string("proxy"), arg::opt_u32("timeout")),
      framework_pool_command("updater", "download", updater::download, arg::state<UpdaterState>("state"),
                             arg::u32("rid"), arg::channel("onEvent")),
      framework_pool_command("updater", "install", updater::install, arg::state<UpdaterState>("state"),
                             arg::u32("rid"), arg::u32("bytesRid")),
      framework_pool_command("updater", "download_and_install", updater::download_and_install,
                             arg::state<UpdaterState>("state"), arg::u32("rid"), arg::channel("onEvent")),
      framework_pool_command("resources", "close", updater::close_resource, arg::state<UpdaterState>("state"),
                             arg::u32("rid")),
  };
}

}  // namespace tiru
