// Navigation: the top frame never leaves our origin; links to the web and mail go to the
// system's opener, whether they open here, in a new window or by a script; no other window is made.
#include <iostream>

#include "app/bridge/navigation_rule.h"
#include "app/desktop/system_launcher.h"
#include "shell/shell.h"

namespace tiru {
namespace {

void open_externally(const char* uri) {
  if (auto opened = system_launcher().open_uri(uri); !opened)
    std::cerr << "[tiru] no program opens " << uri << ": " << opened.error() << '\n';
}

}  // namespace

gboolean Shell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Frames may show web pages; the top frame only shows ours. WebKit tells the frames
    // apart only at the response.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (webkit_response_policy_decision_is_main_frame_main_resource(response) && !is_own_page(uri ? uri : "")) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  switch (navigation_verdict(uri ? uri : "", link_click, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
    case NavigationVerdict::load:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::open_externally:
      webkit_policy_decision_ignore(decision);
      open_externally(uri);
      break;
    case NavigationVerdict::drop:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

GtkWidget* Shell::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  // A script's window.open (link clicks with a target never get here): web and mail
  // addresses go to the system's opener, and no window of ours is ever made for it.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (navigation_verdict(uri ? uri : "", false, true) == NavigationVerdict::open_externally) open_externally(uri);
  return nullptr;
}

gboolean Shell::on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError*, gpointer) {
  // A top-frame load of someone else's page that failed shows no error page: our page stays.
  return !is_own_page(uri ? uri : "");
}

}  // namespace tiru
