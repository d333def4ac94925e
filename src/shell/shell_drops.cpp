// Files dropped on the main window: the page hears of them as "tiru://drag-drop" with their paths
// and where they landed in device pixels. Other drops (text, links) stay WebKit's.
#include <iostream>
#include <sstream>

#include "app/desktop/opened_urls.h"
#include "shell/shell.h"

namespace tiru {

// The text/uri-list of the drag over the view, as WebKit fetched it while the drag moved, or
// as we asked for it at the drop.
struct DropWatch {
  GdkDragContext* context = nullptr;  // referenced while held, so its address is not reused
  std::optional<std::string> uri_list;
  bool awaiting = false;  // the drop waits for a list we asked for
  double x = 0;
  double y = 0;

  ~DropWatch() { forget(); }
  void hold(GdkDragContext* drag) {
    if (context == drag) return;
    forget();
    context = GDK_DRAG_CONTEXT(g_object_ref(drag));
  }
  void forget() {
    if (context) g_object_unref(context);
    context = nullptr;
    uri_list.reset();
    awaiting = false;
  }
};

namespace {

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_uri_list(GdkDragContext* context) {
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_target()) return true;
  return false;
}

bool names_local_files(std::string_view uri_list) {
  std::ostringstream unused;
  return !paths_from_uri_list(uri_list, unused).empty();
}

std::string selection_text(GtkSelectionData* data) {
  const guchar* bytes = gtk_selection_data_get_data(data);
  const gint length = gtk_selection_data_get_length(data);
  return bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

}  // namespace

bool Shell::drop_uri_list(std::string_view label, std::string_view uri_list, double x, double y) {
  PageWindow* page = window_labelled(label);
  if (!page) return false;
  auto paths = paths_from_uri_list(uri_list, std::cerr);
  if (paths.empty()) return false;
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(page->view));
  emit_to(page->label, "tiru://drag-drop", Json{{"paths", paths}, {"position", {{"x", x * scale}, {"y", y * scale}}}});
  return true;
}

// Connected before WebKit's own handlers, which run last: a drop of local files stops there.
void Shell::watch_drops(PageWindow& page) {
  if (page.label != kMainWindow) return;
  page.drops = std::make_shared<DropWatch>();
  g_signal_connect(
      page.view, "drag-data-received",
      G_CALLBACK(+[](GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                     Shell* self) {
        PageWindow* page = self->window_of_view(WEBKIT_WEB_VIEW(view));
        if (!page || !page->drops || gtk_selection_data_get_target(data) != uri_list_target()) return;
        DropWatch& watch = *page->drops;
        const bool asked_by_us = watch.awaiting && watch.context == context;
        watch.hold(context);
        watch.uri_list = selection_text(data);
        if (!asked_by_us) return;
        g_signal_stop_emission_by_name(view, "drag-data-received");
        const bool dropped = self->drop_uri_list(page->label, *watch.uri_list, watch.x, watch.y);
        gtk_drag_finish(context, dropped, FALSE, time);
        watch.forget();
      }),
      this);
  g_signal_connect(page.view, "drag-drop",
                   G_CALLBACK(+[](GtkWidget* view, GdkDragContext* context, gint x, gint y, guint time,
                                  Shell* self) -> gboolean {
                     PageWindow* page = self->window_of_view(WEBKIT_WEB_VIEW(view));
                     if (!page || !page->drops || !offers_uri_list(context)) return FALSE;
                     DropWatch& watch = *page->drops;
                     if (watch.context == context && watch.uri_list) {
                       if (!names_local_files(*watch.uri_list)) {
                         watch.forget();
                         return FALSE;
                       }
                       const bool dropped = self->drop_uri_list(page->label, *watch.uri_list, x, y);
                       gtk_drag_finish(context, dropped, FALSE, time);
                       watch.forget();
                       return TRUE;
                     }
                     // WebKit never fetched the list: ask for it; the answer decides.
                     watch.hold(context);
                     watch.awaiting = true;
                     watch.x = x;
                     watch.y = y;
                     gtk_drag_get_data(view, context, uri_list_target(), time);
                     return TRUE;
                   }),
                   this);
}

}  // namespace tiru
