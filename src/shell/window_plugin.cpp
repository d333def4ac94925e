// The window plugin: what the page asks of the window it runs in.
#include "core/command_binding.h"
#include "shell/shell.h"
#include "shell/window_actions.h"

namespace tiru {
namespace {

using Answer = std::function<void(std::expected<Json, std::string>)>;

// Hands the move over to the window manager, starting from the pointer's present position on the
// screen because the page's request brings no coordinates.
void start_dragging(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gint x = 0;
  gint y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
}

// GTK sizes are in logical pixels; the scale factor turns them into device pixels, so 800 x 600 at
// scale 2 is answered as 1600 x 1200.
Json inner_size(GtkWindow* window) {
  gint width = 0;
  gint height = 0;
  gtk_window_get_size(window, &width, &height);
  const gint scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return Json{{"width", width * scale}, {"height", height * scale}};
}

}  // namespace

// The rows capture `this`, so the Shell must outlive the table returned here.
std::vector<CommandRow> Shell::window_rows() {
  // Each call acts on the caller's own window; `act` answers through `answer`.
  auto row = [this](const char* command, std::function<void(GtkWindow*, const Answer&)> act) {
    return framework_command_answered_later(
        "window", command,
        [this, act](const WindowLabel& label, Answer answer) {
          // Looked up on each call, not captured, so a window that has gone by then gives an error
          // answer instead of a stale pointer.
          PageWindow* page = window_labelled(label.label);
          if (!page) return answer(std::unexpected("no window labelled " + label.label));
          act(page->window, answer);
        },
        arg::window());
  };
  // Both adapters take plain function pointers, so only functions and lambdas without captures
  // fit; the closures copy the pointer and stay valid after this method returns.
  auto value_of = [](Json (*query)(GtkWindow*)) {
    return [query](GtkWindow* window, const Answer& answer) { answer(query(window)); };
  };
  // Answered first: the act may take the window and its page away.
  auto null_then = [](void (*act)(GtkWindow*)) {
    return [act](GtkWindow* window, const Answer& answer) {
      answer(Json());
      act(window);
    };
  };
  // gtk_window_close asks as the title bar's button does, so a delete-event handler can still
  // refuse; gtk_widget_destroy removes the window without asking.
  return {
      row("close", null_then(gtk_window_close)),
      row("destroy", null_then([](GtkWindow* window) { gtk_widget_destroy(GTK_WIDGET(window)); })),
      row("minimize", null_then(gtk_window_iconify)),
      row("toggle_maximize", null_then(toggle_maximized)),
      row("start_dragging", null_then(start_dragging)),
      row("is_maximized", value_of([](GtkWindow* window) { return Json(bool(gtk_window_is_maximized(window))); })),
      row("inner_size", value_of(inner_size)),
      row("scale_factor",
          value_of([](GtkWindow* window) { return Json(gtk_widget_get_scale_factor(GTK_WIDGET(window))); })),
  };
}

}  // namespace tiru
