// The native menu: the framework's standard menu with the program's items, drawn in every window;
// the program's items go to the page, the framework's do their own work.
#include <system_error>
#include <thread>

#include "app/windows/native_menu.h"
#include "app/windows/standard_menu.h"
#include "shell/glib_main_context.h"
#include "shell/panic.h"
#include "shell/shell.h"
#include "shell/window_actions.h"

namespace tiru {
namespace {

// Only the six editing items may be passed here. Anything without its own case falls to the
// default and comes out as "select all", so `quit` would select the page's text. The case list in
// on_predefined_item keeps to this.
const char* editing_command(PredefinedItem item) {
  switch (item) {
    case PredefinedItem::undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case PredefinedItem::redo: return WEBKIT_EDITING_COMMAND_REDO;
    case PredefinedItem::cut: return WEBKIT_EDITING_COMMAND_CUT;
    case PredefinedItem::copy: return WEBKIT_EDITING_COMMAND_COPY;
    case PredefinedItem::paste: return WEBKIT_EDITING_COMMAND_PASTE;
    default: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
}

}  // namespace

// Both lambdas hold a bare `this`, so the shell must outlive whatever keeps these handlers.
MenuBar::Handlers Shell::menu_handlers() {
  return {[this](const std::string& id) { on_menu_event(*this, quit_handshake(), quit_host(), id); },
          [this](PredefinedItem item) { on_predefined_item(item); }};
}

void Shell::install_menu() {
  auto items = std::make_shared<AppMenuItems>(build_menu(standard_menu(context_->config.product_name)));
  // Setting redraw draws nothing by itself, so the first draw is made explicitly below; later
  // changes to the items come back through this callback.
  items->redraw = [this](const Menu& menu) { menu_bar_->draw(menu); };
  menu_bar_->draw(items->menu);
  states().manage(items);
}

QuitHandshake::Host Shell::quit_host() {
  return {[](std::chrono::milliseconds delay, std::function<void()> work) {
            try {
              // `work` runs on this detached thread, not on the main loop, so it must not touch
              // GTK directly. The constructor throws std::system_error when no thread can be
              // started.
              std::thread([delay, work = std::move(work)] {
                std::this_thread::sleep_for(delay);
                work();
              }).detach();
            } catch (const std::system_error&) {
              end_with_panic("failed to spawn thread");
            }
          },
          // The timer may outlive the shell; the default application is looked up when it fires.
          [] {
            // Posted because the caller may be on the timer's thread, while the application must
            // be quit from the main loop. With no default application left, nothing happens.
            GlibMainContext().post([] {
              if (GApplication* app = g_application_get_default()) g_application_quit(app);
            });
          }};
}

// With no active window the window items do nothing, but `about` still shows, without a parent,
// and `quit` still works. `page` is also null when the active window is not one of the shell's
// page windows.
void Shell::on_predefined_item(PredefinedItem item) {
  GtkWindow* active = gtk_application_get_active_window(app_);
  PageWindow* page = active ? window_of_widget(GTK_WIDGET(active)) : nullptr;
  const AppConfig& config = context_->config;
  using enum PredefinedItem;
  switch (item) {
    case about:
      gtk_show_about_dialog(active, "program-name", config.product_name.c_str(), "version", config.version.c_str(),
                            "comments", config.description.c_str(), nullptr);
      return;
    case quit:
      request_exit();
      return;
    case close_window:
      // This only asks: the window gets a delete-event, and hold_close may keep it open for the
      // page.
      if (active) gtk_window_close(active);
      return;
    case fullscreen:
      if (active) toggle_fullscreen(active);
      return;
    case minimize:
      if (active) gtk_window_iconify(active);
      return;
    case maximize:
      if (active) toggle_maximized(active);
      return;
    case undo:
    case redo:
    case cut:
    case copy:
    case paste:
    case select_all:
      if (page) webkit_web_view_execute_editing_command(page->view, editing_command(item));
      return;
  }
}

}  // namespace tiru
