#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bridge/asset_scope.h"
#include "app/bridge/call_body.h"
#include "app/windows/native_windows.h"
#include "app/windows/page_listeners.h"
#include "app/windows/quit_handshake.h"
#include "core/app_handle.h"
#include "core/command_table.h"
#include "core/thread_pool.h"
#include "shell/app_context.h"
#include "shell/glib_main_context.h"
#include "shell/media_server.h"
#include "shell/menu_bar.h"

namespace tiru {

// What differs between the shipped program and its test-only variants.
struct ShellOptions {
  std::vector<CommandRow> extra_rows;
  std::optional<std::size_t> call_body_limit;  // below the usual limits, for tests that send too much
  std::optional<std::string> statistics_endpoint;  // the test build's loopback sink, over the configuration's
  // The test build's loopback feed and key, over the configuration's updater settings.
  std::optional<Json> updater_settings;
  std::optional<std::string> version;  // the test build's version, read from its bundle
  // Where replies start to leave through the loopback server; benchmarks move it to time both roads.
  std::optional<std::size_t> handoff_from;
};

struct DropWatch;

// One window of the interface: a GTK window holding one web view.
struct PageWindow {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string token;          // what the view's top frame must send with every call
  Json outbox = Json::array();  // events and channel messages not yet handed to the page
  bool flush_scheduled = false;
  std::shared_ptr<DropWatch> drops;  // what the drag over the view has shown so far
};

// The framework layer: the GtkApplication, its windows and web views, the bridge to the
// page, the schemes, the menu, and what commands may ask of the running application and its windows.
class Shell final : public AppHandle, public NativeWindows {
 public:
  explicit Shell(ShellOptions options);
  ~Shell() override;

  void attach_context(std::unique_ptr<AppContext> context);
  // Runs the event loop until the last window is gone; answers the exit code.
  int run(int argc, char** argv);

  void emit(const std::string& event, const Json& payload) override;
  void send_channel(const std::string& window, std::uint32_t channel, const Json& message) override;
  std::filesystem::path app_support_dir() const override;
  Json plugin_settings(const std::string& plugin) const override;
  std::string app_version() const;
  // What a restart starts: the bundle's current version, else the running file.
  void set_restart_program(std::string program) { restart_program_ = std::move(program); }
  std::optional<std::string> statistics_endpoint() const override;

  void emit_to(const std::string& window, const std::string& event, const Json& payload);
  void bring_to_front();

  // The windows as the commands see them (shell_windows.cpp).
  bool exists(std::string_view label) const override;
  Outcome request_close(std::string_view label) override;
  Outcome bring_forward(std::string_view label) override;
  Outcome create(const WindowConfig& config) override;
  void prefer_dark_theme(std::string_view label, bool dark) override;
  void show_save_panel(const std::string& default_name, const std::optional<std::string>& dir,
                       std::function<void(SavePanelOutcome)> answer) override;
  bool drop_uri_list(std::string_view label, std::string_view uri_list, double x, double y) override;
  Outcome run_on_main(std::function<Outcome(NativeWindows&)> job) override;

 private:
  // start-up and run events
  void on_startup();
  void on_open(GFile** files, int count);
  void setup_app();
  WebKitWebContext* create_web_context();
  std::vector<CommandRow> framework_rows();
  PageWindow& create_window(const WindowConfig& config);
  PageWindow* window_of_view(WebKitWebView* view);
  PageWindow* window_of_widget(GtkWidget* window);
  PageWindow* window_labelled(std::string_view label);
  const PageWindow* window_labelled(std::string_view label) const;
  // Ends the event loop; the process then exits with code 0 (or starts again).
  void request_exit();

  // window events (shell_windows.cpp)
  void watch_window(PageWindow& page);
  bool hold_close(GtkWidget* window);
  void window_destroyed(GtkWidget* window);

  // file drops (shell_drops.cpp)
  void watch_drops(PageWindow& page);

  // the menu (shell_menu.cpp)
  MenuBar::Handlers menu_handlers();
  void install_menu();
  void on_predefined_item(PredefinedItem item);
  static QuitHandshake::Host quit_host();

  // the framework's commands (framework_plugins.cpp, dialog_plugin.cpp, window_plugin.cpp, system_plugins.cpp)
  std::vector<CommandRow> dialog_rows();
  std::vector<CommandRow> window_rows();
  std::vector<CommandRow> system_rows();

  // page messages
  void queue_for_page(const std::string& label, Json message);
  void flush_outbox(const std::string& label);

  // schemes (shell_schemes.cpp)
  template <void (Shell::*handler)(WebKitURISchemeRequest*)>
  static void scheme_handler(WebKitURISchemeRequest* request, gpointer shell) {
    (static_cast<Shell*>(shell)->*handler)(request);
  }
  void on_page_request(WebKitURISchemeRequest* request);
  void on_ipc_request(WebKitURISchemeRequest* request, const std::string& command);
  void run_call(WebKitURISchemeRequest* request, const std::string& label, const std::string& command,
                CallBodyKind kind, Bytes body);
  void on_asset_request(WebKitURISchemeRequest* request);
  void on_office_request(WebKitURISchemeRequest* request);

  // navigation (shell_navigation.cpp)
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer shell);
  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, char* uri, GError* error,
                                 gpointer shell);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer shell);

  // automation (shell_automation.cpp)
  void allow_automation(WebKitWebContext* context);
  static void automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer shell);
  static WebKitWebView* automation_view(WebKitAutomationSession* session, gpointer shell);

  ShellOptions options_;
  GtkApplication* app_ = nullptr;
  bool automation_ = false;
  std::unique_ptr<AppContext> context_;
  std::optional<AssetScope> scope_;
  ReplyHandoff handoff_;  // before media_: the server takes replies from it until it stops
  std::unique_ptr<MediaServer> media_;
  WebKitWebContext* web_context_ = nullptr;
  std::map<std::string, std::unique_ptr<PageWindow>, std::less<>> windows_;
  std::atomic<bool> accepting_{true};
  std::vector<std::string> arguments_;  // for a restart
  bool restart_ = false;
  std::string restart_program_ = "/proc/self/exe";
  PageListeners listeners_;
  std::unique_ptr<MenuBar> menu_bar_;
  ScopedNativeWindows installed_windows_{*this};  // commands reach these windows

  GlibMainContext main_;
  std::unique_ptr<CommandTable> table_;
  ThreadPool pool_;  // destroyed first: its running jobs still use the table
};

}  // namespace tiru
