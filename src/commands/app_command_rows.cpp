/*
 * Lists the commands that concern the application and its windows, binding each name to a
 * function, a run mode and the arguments it takes. A call's arguments are decoded one spec at a
 * time, and the first part of a row's life is at compile time, when the typed specs can be checked
 * against the function's signature. A renamed command or key must change in the page too, since
 * the page sends both as text.
 */
#include "app/windows/agent_window.h"
#include "app/windows/app_menu_items.h"
#include "app/desktop/default_open_apply.h"
#include "app/desktop/host_facts.h"
#include "app/windows/native_menu.h"
#include "app/desktop/pending_open.h"
#include "app/desktop/statistics.h"
#include "app/windows/quit_handshake.h"
#include "app/windows/save_panel.h"
#include "app/desktop/system_proxy.h"
#include "app/links/link_page_fetch.h"
#include "commands/command_rows.h"

namespace tiru {

std::vector<CommandRow> app_command_rows() {
  using enum RunMode;
  // Specs stand in the order of the function's parameters. Those made by arg::app, arg::window and
  // arg::state are filled in by the program and not read from the page's JSON, so quit_ack and
  // open_agent_window need nothing from the page. save_dialog_native lists three specs for four
  // parameters: the last is the callback through which it answers later. Its "dir" may be missing
  // or null, while a missing "defaultName" refuses the call.
  return {
      command("take_pending_open", main, take_pending_open, arg::state<PendingOpen>("state")),
      command("quit_ack", main, quit_ack),
      command("set_menu_labels", main, set_menu_labels, arg::state<AppMenuItems>("items"), arg::menu_labels("labels")),
      command("open_agent_window", task_pool, open_agent_window, arg::app()),
      command("close_agent_window", main, close_agent_window, arg::app()),
      command("host_arch", main, host_arch),
      command("host_telemetry_platform", main, host_telemetry_platform),
      command("is_internal_device", main, is_internal_device),
      command("has_native_chrome", main, has_native_chrome),
      command("set_titlebar_theme", main, set_titlebar_theme, arg::window(), arg::boolean("dark")),
      command_answered_later("save_dialog_native", save_dialog_native, arg::app(), arg::string("defaultName"),
                             arg::opt_string("dir")),
      command("default_open_status", task_pool, default_open_status, arg::app())
          .falls_back_to(fallback::no_default_open()),
      command("default_open_apply", task_pool, default_open_apply, arg::app(), arg::string("group"),
              arg::boolean("enable")),
      command("system_proxies", task_pool, system_proxies, arg::app()).falls_back_to(fallback::empty_array()),
      command("telemetry_configured", main, telemetry_configured, arg::app()),
      command("send_telemetry", task_pool, send_telemetry, arg::app(), arg::string("body")),
      command("fetch_link_title", task_pool, links::fetch_link_title, arg::string("url")),
  };
}

}  // namespace tiru
