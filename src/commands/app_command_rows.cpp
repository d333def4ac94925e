#include "app/agent_window.h"
#include "app/app_menu_items.h"
#include "app/default_open_apply.h"
#include "app/host_facts.h"
#include "app/native_menu.h"
#include "app/pending_open.h"
#include "app/quit_handshake.h"
#include "app/save_panel.h"
#include "app/system_proxy.h"
#include "commands/command_rows.h"

namespace tiru {

std::vector<CommandRow> app_command_rows() {
  using enum RunMode;
  using R = ReplyForm;
  return {
      {"take_pending_open", {arg::state<PendingOpen>("state")}, main, R::json, bind_command(take_pending_open)},
      {"quit_ack", {}, main, R::null, bind_command(quit_ack)},
      {"set_menu_labels", {arg::state<AppMenuItems>("items"), arg::menu_labels("labels")}, main, R::null,
       bind_command(set_menu_labels)},
      {"open_agent_window", {arg::app()}, task, R::null, bind_command(open_agent_window)},
      {"close_agent_window", {arg::app()}, main, R::null, bind_command(close_agent_window)},
      {"host_arch", {}, main, R::json, bind_command(host_arch)},
      {"host_telemetry_platform", {}, main, R::json, bind_command(host_telemetry_platform)},
      {"is_internal_device", {}, main, R::json, bind_command(is_internal_device)},
      {"has_native_chrome", {}, main, R::json, bind_command(has_native_chrome)},
      {"set_titlebar_theme", {arg::window(), arg::boolean("dark")}, main, R::null, bind_command(set_titlebar_theme)},
      {"save_dialog_native", {arg::app(), arg::string("defaultName"), arg::opt_string("dir")}, main, R::json, {},
       std::nullopt, bind_deferred_command(save_dialog_native)},
      {"default_open_status", {arg::app()}, task_pool, R::json, bind_command(default_open_status),
       fallback::no_default_open()},
      {"default_open_apply", {arg::app(), arg::string("group"), arg::boolean("enable")}, task_pool, R::json,
       bind_command(default_open_apply)},
      {"system_proxies", {arg::app()}, task_pool, R::json, bind_command(system_proxies), fallback::empty_array()},
  };
}

}  // namespace tiru
