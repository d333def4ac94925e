// The window plugin: what the page asks of the window it runs in.
#include "shell/shell.h"
#include "shell/window_actions.h"

namespace tiru {
namespace {

using Resolve = std::function<void(Reply)>;

void start_dragging(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gint x = 0;
  gint y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
}

Json inner_size(GtkWindow* window) {
  gint width = 0;
  gint height = 0;
  gtk_window_get_size(window, &width, &height);
  const gint scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return Json{{"width", width * scale}, {"height", height * scale}};
}

}  // namespace

void Shell::add_window_plugin() {
  // Each call acts on the caller's own window; `act` answers through `resolve`.
  auto add = [this](const char* command, std::function<void(GtkWindow*, const Resolve&)> act) {
    plugins_->add("window", command, [this, act](const Json&, const std::string& label, Resolve resolve) {
      PageWindow* page = window_labelled(label);
      if (!page) return resolve(Reply::of_error("no window labelled " + label));
      act(page->window, resolve);
    });
  };
  auto value_of = [](Json (*query)(GtkWindow*)) {
    return [query](GtkWindow* window, const Resolve& resolve) { resolve(Reply::of_json(query(window))); };
  };
  // Answered first: the act may take the window and its page away.
  auto null_then = [](void (*act)(GtkWindow*)) {
    return [act](GtkWindow* window, const Resolve& resolve) {
      resolve(Reply::of_json(nullptr));
      act(window);
    };
  };
  add("close", null_then(gtk_window_close));
  add("destroy", null_then([](GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); }));
  add("minimize", null_then(gtk_window_iconify));
  add("toggle_maximize", null_then(toggle_maximized));
  add("start_dragging", null_then(start_dragging));
  add("is_maximized", value_of([](GtkWindow* window) { return Json(bool(gtk_window_is_maximized(window))); }));
  add("inner_size", value_of(inner_size));
  add("scale_factor", value_of([](GtkWindow* window) { return Json(gtk_widget_get_scale_factor(GTK_WIDGET(window))); }));
}

}  // namespace tiru
