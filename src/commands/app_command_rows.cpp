#include "app/app_menu_items.h"
#include "app/default_open_apply.h"
#include "app/pending_open.h"
#include "app/system_proxy.h"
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
      {"default_open_status", {arg::app()}, task_pool, R::json, bind_command(default_open_status),
       fallback::no_default_open()},
      {"default_open_apply", {arg::app(), arg::string("group"), arg::boolean("enable")}, task_pool, R::json,
       bind_command(default_open_apply)},
      {"system_proxies", {arg::app()}, task_pool, R::json, bind_command(system_proxies), fallback::empty_array()},
  };
}

}  // namespace tiru
