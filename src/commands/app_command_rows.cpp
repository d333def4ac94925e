#include "app/app_menu_items.h"
#include "app/pending_open.h"
#include "commands/command_rows.h"

namespace tiru {

std::vector<CommandRow> app_command_rows() {
  using enum RunMode;
  using R = ReplyForm;
  return {
      {"take_pending_open", {arg::state<PendingOpen>("state")}, main, R::json, bind_command(take_pending_open)},
      unavailable_row("quit_ack", {}, main, R::null),
      unavailable_row("set_menu_labels", {arg::state<AppMenuItems>("items"), arg::menu_labels("labels")}, main,
                      R::null),
      unavailable_row("open_agent_window", {arg::app()}, task, R::null),
      unavailable_row("close_agent_window", {arg::app()}, main, R::null),
      unavailable_row("host_arch", {}, main, R::json),
      unavailable_row("host_telemetry_platform", {}, main, R::json),
      unavailable_row("is_internal_device", {}, main, R::json),
      unavailable_row("has_native_chrome", {}, main, R::json),
      unavailable_row("set_titlebar_theme", {arg::window(), arg::boolean("dark")}, main, R::null),
      unavailable_row("save_dialog_native", {arg::app(), arg::string("defaultName"), arg::opt_string("dir")}, main,
                      R::json),
      unavailable_row("default_open_status", {arg::app()}, task_pool, R::json, fallback::no_default_open()),
      unavailable_row("default_open_apply", {arg::app(), arg::string("group"), arg::boolean("enable")}, task_pool,
                      R::json),
      unavailable_row("system_proxies", {arg::app()}, task_pool, R::json, fallback::empty_array()),
  };
}

}  // namespace tiru
