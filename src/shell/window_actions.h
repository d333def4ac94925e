#pragma once
#include <gtk/gtk.h>

namespace tiru {

// Maximizes the window, or restores it when it is maximized.
void toggle_maximized(GtkWindow* window);
// Shows the window full screen, or leaves full screen.
void toggle_fullscreen(GtkWindow* window);

}  // namespace tiru
