/*
 * Flips a window between two states by asking GTK for the present one first, so no flag kept here
 * can go stale when the window manager changes the state.
 */
#include "shell/window_actions.h"

namespace tiru {

void toggle_maximized(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
  else gtk_window_maximize(window);
}

void toggle_fullscreen(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  // Before the window is realized there is no GdkWindow to ask, and it counts as not full screen.
  if (native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN)) gtk_window_unfullscreen(window);
  else gtk_window_fullscreen(window);
}

}  // namespace tiru
