/*
 * Ties the GTK application, its web views and the command table together. attach_context has to
 * come before run, since it creates the application, the asset scope and the table; run then
 * enters the main loop, whose startup signal creates the media server, the web context, the menu
 * bar and the configured windows. Messages for pages are posted to the main context, gathered in
 * each window's outbox and sent as one script. Once the loop ends, run waits for the pool and may
 * start the program again.
 */
#include "shell/shell.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <iostream>
#include <system_error>
#include <thread>

#include "app/desktop/opened_urls.h"
#include "app/bridge/page_bridge_script.h"
#include "app/desktop/pending_open.h"
#include "app/desktop/statistics.h"
#include "app/bridge/random_token.h"
#include "commands/command_rows.h"
#include "docs/step_native.h"
#include "shell/panic.h"
#include "shell/restart.h"

namespace tiru {
namespace {

constexpr auto kExitWait = std::chrono::seconds(5);

// hardware_concurrency may answer 0 when the count is unknown, which the clamp raises to 4; 8
// cores give 8 threads and 32 give 16.
std::size_t pool_threads() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 16); }

}  // namespace

Shell::Shell(ShellOptions options) : options_(std::move(options)), pool_(pool_threads()) {}

Shell::~Shell() {
  menu_bar_.reset();  // its actions live in the application
  if (web_context_) g_object_unref(web_context_);
  if (app_) g_object_unref(app_);
}

void Shell::attach_context(std::unique_ptr<AppContext> context) {
  context_ = std::move(context);
  const AppConfig& config = context_->config;
  const char* home = g_get_home_dir();
  scope_.emplace(config.asset_scope, home ? home : "");

  std::vector<CommandRow> rows = all_command_rows();
  // The extra rows are moved out of options_, which holds none afterwards.
  for (auto part : {framework_rows(), std::move(options_.extra_rows)})
    for (auto& row : part) rows.push_back(std::move(row));
  // The permissions are captured by reference into the configuration that context_ owns; context_
  // is declared before table_ and so outlives it.
  Grants grants = [&permissions = config.permissions](std::string_view command, std::string_view window) {
    return permissions.allows(command, window);
  };
  table_ = std::make_unique<CommandTable>(std::move(rows), *this, main_, pool_, std::move(grants));

  app_ = gtk_application_new(config.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
  g_application_add_main_option(G_APPLICATION(app_), "automation", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Let WebKitWebDriver drive the windows (end-to-end tests)", nullptr);
  // This signal comes before "startup", so automation_ is settled when the web context and the
  // views read it. Answering -1 tells GApplication to go on with the normal start.
  g_signal_connect(app_, "handle-local-options", G_CALLBACK(+[](GApplication*, GVariantDict* options, Shell* self) {
                     self->automation_ = g_variant_dict_contains(options, "automation");
                     return -1;
                   }),
                   this);
  g_signal_connect_swapped(app_, "startup", G_CALLBACK(+[](Shell* self) { self->on_startup(); }), this);
  g_signal_connect_swapped(app_, "activate", G_CALLBACK(+[](Shell* self) { self->bring_to_front(); }), this);
  // A start with files raises "open" in place of "activate", so on_open has to bring the window
  // forward itself.
  g_signal_connect(app_, "open", G_CALLBACK(+[](GApplication*, GFile** files, int count, const char*, Shell* self) {
                     self->on_open(files, count);
                   }),
                   this);
}

int Shell::run(int argc, char** argv) {
  arguments_.assign(argv, argv + argc);
  int status = g_application_run(G_APPLICATION(app_), argc, argv);
  accepting_ = false;
  cancel_statistics_sends();
  // Commands still running own their blocking work and child processes; give them a bounded time.
  if (!pool_.wait_idle(kExitWait)) {
    std::cerr << "[tiru] background work still running at exit; leaving it\n";
    std::cerr.flush();
    std::_Exit(status);
  }
  // On success this does not return and no destructor runs; on failure the process ends normally
  // with the loop's status.
  if (restart_) restart_program(restart_program_, arguments_);
  return status;
}

// Quitting leaves the main loop without asking the windows to close; control returns to run, which
// does the remaining shutdown work.
void Shell::request_exit() { g_application_quit(G_APPLICATION(app_)); }

void Shell::on_startup() {
  try {
    // The order matters: create_window writes the media server's base URL into the page script and
    // builds its view on the web context. Exceptions are caught here because they must not travel
    // through GLib's C frames.
    media_ = std::make_unique<MediaServer>(*scope_, handoff_);
    web_context_ = create_web_context();
    // Windows pick the application's menu bar up when they appear: it exists, empty, before them.
    menu_bar_ = std::make_unique<MenuBar>(app_, menu_handlers());
    for (const auto& config : context_->config.windows)
      if (config.create) create_window(config);
  } catch (const std::exception& e) {
    end_with_panic(std::string("the application could not be built: ") + e.what());
  }
  setup_app();
}

void Shell::setup_app() {
  // The self-update plugin registers first once an update feed exists.
  try {
    // The thread is detached, so the wait for the pool at exit does not cover it.
    std::thread(cleanup_stale).detach();  // leftovers of earlier STEP conversions
  } catch (const std::system_error&) {
    end_with_panic("failed to spawn thread");
  }
  install_menu();
  // Window tabbing would be disallowed here; Linux has none.
}

std::filesystem::path Shell::app_support_dir() const {
  return std::filesystem::path(g_get_user_data_dir()) / context_->config.identifier;
}

Json Shell::plugin_settings(const std::string& plugin) const {
  // The override applies to the updater alone; any other plugin reads the configuration, and one
  // without an entry there gets a null value, not an error.
  if (plugin == "updater" && options_.updater_settings) return *options_.updater_settings;
  const Json& plugins = context_->config.plugins;
  return plugins.contains(plugin) ? plugins.at(plugin) : Json();
}

std::string Shell::app_version() const { return options_.version ? *options_.version : context_->config.version; }

std::optional<std::string> Shell::statistics_endpoint() const {
  return options_.statistics_endpoint ? options_.statistics_endpoint : context_->config.statistics_endpoint;
}

WebKitWebContext* Shell::create_web_context() {
  // Both windows share one persistent store (local storage, IndexedDB) below the
  // application-support folder.
  auto data_dir = app_support_dir() / "webview";
  auto cache_dir = std::filesystem::path(g_get_user_cache_dir()) / context_->config.identifier / "webview";
  // Directories created here are open to their owner only, as they hold what the pages store.
  for (const auto& dir : {data_dir, cache_dir}) g_mkdir_with_parents(dir.c_str(), 0700);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  const std::pair<const char*, WebKitURISchemeRequestCallback> schemes[] = {
      {"tiru", scheme_handler<&Shell::on_page_request>},
      {"asset", scheme_handler<&Shell::on_asset_request>},
      {"office", scheme_handler<&Shell::on_office_request>},
  };
  // The schemes have to be registered before a view loads its first tiru address. Marking them
  // secure avoids mixed-content blocking, and marking them CORS-enabled lets a page under one
  // scheme make cross-origin requests to another.
  for (auto [scheme, handler] : schemes) {
    webkit_web_context_register_uri_scheme(context, scheme, handler, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  if (automation_) allow_automation(context);
  return context;
}

PageWindow& Shell::create_window(const WindowConfig& config) {
  auto page = std::make_unique<PageWindow>();
  page->label = config.label;
  // Every window gets a token of its own, handed to the page through the bridge script below. That
  // script runs at document start, ahead of the page's own scripts, and in the top frame only, so
  // embedded frames are not given the token.
  page->token = random_token();

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  std::string script = page_bridge_script({page->label, page->token, media_->base_url()});
  WebKitUserScript* bridge = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  // These properties can be set only while the view is being constructed, hence g_object_new with
  // all of them at once.
  page->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            automation_, nullptr));
  g_object_unref(content);
  g_signal_connect(page->view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(page->view, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(page->view, "create", G_CALLBACK(on_create), this);
  g_signal_connect(page->view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, Shell* self) {
                     // Messages meant for the page that was there are dropped with it, and its
                     // hold on the window's closes.
                     if (event != WEBKIT_LOAD_COMMITTED) return;
                     if (auto* page = self->window_of_view(view)) {
                       // flush_scheduled is left alone: a flush already posted finds the outbox
                       // empty, or holding only newer messages, and clears the flag itself.
                       page->outbox = Json::array();
                       self->listeners_.forget(page->label);
                     }
                   }),
                   this);

  page->window = GTK_WINDOW(gtk_application_window_new(app_));
  gtk_window_set_title(page->window, config.title.c_str());
  gtk_window_set_default_size(page->window, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(page->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(page->window, config.decorations);
  gtk_window_set_resizable(page->window, config.resizable);
  // The container takes over the view's floating reference, so the view lives as long as its
  // window keeps it; PageWindow holds plain pointers.
  gtk_container_add(GTK_CONTAINER(page->window), GTK_WIDGET(page->view));
  // A page that closes itself (or a WebDriver session that ends) closes its window.
  g_signal_connect_swapped(page->view, "close", G_CALLBACK(gtk_widget_destroy), page->window);
  watch_window(*page);
  watch_drops(*page);

  webkit_web_view_load_uri(page->view, ("tiru://localhost/" + config.url).c_str());
  gtk_widget_show_all(GTK_WIDGET(page->window));
  // Moving the unique_ptr leaves the PageWindow at its address, so references passed to
  // watch_window and watch_drops stay valid. An entry already stored under this label would be
  // replaced.
  auto& placed = *windows_.insert_or_assign(config.label, std::move(page)).first->second;
  return placed;
}

PageWindow* Shell::window_of_view(WebKitWebView* view) {
  for (auto& [label, page] : windows_)
    if (page->view == view) return page.get();
  return nullptr;
}

PageWindow* Shell::window_of_widget(GtkWidget* window) {
  for (auto& [label, page] : windows_)
    if (GTK_WIDGET(page->window) == window) return page.get();
  return nullptr;
}

PageWindow* Shell::window_labelled(std::string_view label) {
  // The map's transparent comparison lets a string_view be looked up without building a string.
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

const PageWindow* Shell::window_labelled(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

void Shell::on_open(GFile** files, int count) {
  std::vector<std::string> uris;
  for (int i = 0; i < count; ++i) {
    char* uri = g_file_get_uri(files[i]);
    uris.emplace_back(uri);
    g_free(uri);
  }
  auto paths = paths_from_opened_urls(uris, std::cerr);
  if (paths.empty()) return;
  // PendingOpen must have been put under management before the loop runs, as the result of find is
  // used unchecked. The paths are stored before the event is posted because the event carries
  // none: a page that reacts to it can already find them.
  states().find<PendingOpen>()->append(paths);
  emit("open-pending", nullptr);
  bring_to_front();
}

void Shell::bring_to_front() { (void)bring_forward(kMainWindow); }

void Shell::emit(const std::string& event, const Json& payload) {
  // windows_ is read inside the posted job, not on the caller's thread, so the message reaches the
  // windows that exist when the job runs. The payload is copied into the job and need not outlive
  // the call.
  main_.post([this, message = Json{{"event", event}, {"payload", payload}}] {
    for (const auto& [label, page] : windows_) queue_for_page(label, message);
  });
}

void Shell::emit_to(const std::string& window, const std::string& event, const Json& payload) {
  main_.post([this, window, message = Json{{"event", event}, {"payload", payload}}] {
    queue_for_page(window, message);
  });
}

void Shell::send_channel(const std::string& window, std::uint32_t channel, const Json& message) {
  main_.post([this, window, message = Json{{"channel", channel}, {"message", message}}] {
    queue_for_page(window, message);
  });
}

// Only the first message schedules a flush; those queued before it runs join the same batch, so
// three messages can leave as one script. A message for a label without a window is dropped.
void Shell::queue_for_page(const std::string& label, Json message) {
  PageWindow* page = window_labelled(label);
  if (!page) return;
  page->outbox.push_back(std::move(message));
  if (page->flush_scheduled) return;
  page->flush_scheduled = true;
  // The job carries the label, not the pointer, because the window may be gone by the time it
  // runs.
  main_.post([this, label] { flush_outbox(label); });
}

void Shell::flush_outbox(const std::string& label) {
  PageWindow* page = window_labelled(label);
  if (!page) return;
  // The flag is cleared before the check for an empty outbox. A page load may have emptied it
  // meanwhile, and returning with the flag still set would keep later messages from ever
  // scheduling a flush.
  page->flush_scheduled = false;
  if (page->outbox.empty()) return;
  std::string script = page_dispatch_script(page->outbox);
  page->outbox = Json::array();
  // The script runs in the page's main world, and with no callback given its result is ignored.
  webkit_web_view_evaluate_javascript(page->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tiru
