/*
 * Answers the default-application questions through GIO's desktop entries, looking each
 * application up by id at the time of the call. An absent entry or an empty string becomes an
 * empty optional, so callers need only one test.
 */
#include "app/desktop/default_open_gio.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <utility>

#include "app/desktop/gobject_ptr.h"

namespace tiru::default_open {
namespace {

using AppInfo = GObjectPtr<GDesktopAppInfo>;

// None when no installed desktop entry has this id (a missing Exec program counts as not installed).
AppInfo find_app(const std::string& app_id) { return AppInfo(g_desktop_app_info_new(app_id.c_str())); }

// Copies the text, because GIO's strings belong to the info object, which is released when the
// caller returns.
std::optional<std::string> text(const char* value) {
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

}  // namespace

GioPlatform::GioPlatform(std::string own_desktop_id) : own_desktop_id_(std::move(own_desktop_id)) {}

std::optional<std::string> GioPlatform::own_id() {
  // Looked up on every call, so the answer is not fixed at startup.
  if (!find_app(own_desktop_id_)) return std::nullopt;
  return own_desktop_id_;
}

std::optional<std::string> GioPlatform::handler(const std::string& mime) {
  GObjectPtr<GAppInfo> info(g_app_info_get_default_for_type(mime.c_str(), FALSE));
  if (!info) return std::nullopt;
  return text(g_app_info_get_id(info.get()));
}

std::optional<std::string> GioPlatform::app_path(const std::string& app_id) {
  AppInfo info = find_app(app_id);
  if (!info) return std::nullopt;
  // This is the path of the desktop entry file, not of the program; callers use it as a sign that
  // the application is installed.
  return text(g_desktop_app_info_get_filename(info.get()));
}

std::optional<std::string> GioPlatform::app_name(const std::string& app_id) {
  AppInfo info = find_app(app_id);
  if (!info) return std::nullopt;
  return text(g_app_info_get_display_name(G_APP_INFO(info.get())));
}

void GioPlatform::set_default(const std::string& mime, const std::string& app_id) {
  AppInfo info = find_app(app_id);
  if (!info) return;
  GError* error = nullptr;
  // The error is freed and not reported; callers see the outcome by asking for the handler again.
  if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), mime.c_str(), &error)) g_error_free(error);
}

Platform& system_platform() {
  static GioPlatform platform(kDesktopEntryId);
  return platform;
}

}  // namespace tiru::default_open
