// WebKit automation, allowed only with --automation, so that WebKitWebDriver can drive
// the real windows in end-to-end tests.
#include <cstdio>

#include "shell/shell.h"

namespace tiru {

WebKitWebView* Shell::automation_view(WebKitAutomationSession*, gpointer data) {
  // WebDriver's browsing context is the main window's view.
  PageWindow* main = static_cast<Shell*>(data)->window_labelled(std::string(kMainWindow));
  return main ? main->view : nullptr;
}

void Shell::automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<Shell*>(data);
  const AppConfig& config = self->context_->config;
  unsigned version[3] = {0, 0, 0};
  std::sscanf(config.version.c_str(), "%u.%u.%u", &version[0], &version[1], &version[2]);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config.product_name.c_str());
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), self);
}

void Shell::allow_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), this);
}

}  // namespace tiru
