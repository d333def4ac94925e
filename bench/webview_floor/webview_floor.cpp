// The floor of the start-up benchmark: the least a WebKitGTK program does to show a page
// from a custom scheme (one window, one view, an HTML page with one module script).
// With --automation WebKitWebDriver can drive it, as it drives the program.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string_view>

namespace {

// Answers the scheme's requests from two constants in memory, so neither disk nor network takes
// part in the page load. main registers the scheme on a context of its own, creates the view in
// that context and starts the load; WebKit then calls serve for the page and again for its script
// while gtk_main runs. The global view is set before the loop starts, so the automation callback
// has it to hand out. A close asked for by the page and one made by the user both end in the
// window's destroy signal, which leaves the loop.
constexpr std::string_view kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>floor</title>"
    "<script type=\"module\" src=\"/main.js\"></script></head><body><div id=\"root\"></div></body></html>";
constexpr std::string_view kScript = "document.getElementById('root').textContent = 'floor';\n";

WebKitWebView* view = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
  // Any path but /main.js gets the page, so /index.html and an unknown path are answered alike.
  const bool script = std::string_view(webkit_uri_scheme_request_get_path(request)) == "/main.js";
  std::string_view body = script ? kScript : kPage;
  // With no destroy function the stream borrows the bytes and frees nothing; that holds because
  // both bodies are constants that live as long as the program.
  GInputStream* stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()),
                                   script ? "text/javascript" : "text/html");
  // The request holds its own reference to the stream, so the one made here is dropped.
  g_object_unref(stream);
}

WebKitWebView* automation_view(WebKitAutomationSession*, gpointer) { return view; }

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "webview-floor");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Read before gtk_init, which may take arguments out of argv.
  const bool automation = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "floor", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "floor");
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), nullptr);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 760);
  // Both properties can be set only at construction, hence g_object_new rather than a later
  // setter.
  view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, nullptr));
  // Swapped, so that gtk_widget_destroy receives the window and not the view that sent the signal.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, "floor://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
