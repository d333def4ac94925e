/*
 * Shows files and opens links through GIO. reveal asks the file manager over the session bus and
 * returns at once; on_show_items receives the reply later and falls back to opening the containing
 * folder. Without a bus that fallback runs immediately. Links go straight to launch_default.
 */
#include "app/desktop/system_launcher_gio.h"

#include <gio/gio.h>

#include <iostream>
#include <memory>

namespace tiru {

namespace {

constexpr const char* kFileManagerBusName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerObject = "/org/freedesktop/FileManager1";

// Takes ownership of the error and frees it, so callers must not touch it afterwards; null is
// accepted.
std::string take_message(GError* error) {
  std::string text = error ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

std::string uri_of(GFile* file) {
  std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file), &g_free);
  return uri.get();
}

std::string containing_folder_uri(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFile* parent = g_file_get_parent(file);
  // The root folder has no parent, so "/" stands for itself.
  std::string uri = uri_of(parent ? parent : file);
  if (parent) g_object_unref(parent);
  g_object_unref(file);
  return uri;
}

// Starts the default program for the URI; does not wait for it to end.
std::expected<void, std::string> launch_default(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  return std::unexpected(take_message(error));
}

// Owns the folder string that reveal allocated; the unique_ptr frees it on both the success and
// the failure path.
void on_show_items(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::string> folder(static_cast<std::string*>(data));
  GError* error = nullptr;
  if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error)) {
    g_variant_unref(reply);
    return;
  }
  g_clear_error(&error);
  // No file manager on the bus: its folder is shown, without the entry selected.
  if (auto opened = launch_default(*folder); !opened)
    std::cerr << "[tiru] cannot show " << *folder << ": " << opened.error() << '\n';
}

class GioSystemLauncher final : public SystemLauncher {
 public:
  std::expected<void, std::string> reveal(const std::string& path) override {
    // Both URIs are built up front because the bus call needs the entry and the fallback needs its
    // folder.
    const std::string uri = file_uri_for_path(path);
    const std::string folder = containing_folder_uri(path);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      g_clear_error(&error);
      return launch_default(folder);
    }
    // "^as" reads a null-terminated array, so the trailing nullptr is required.
    const char* uris[] = {uri.c_str(), nullptr};
    // Answered later on this thread's main context, so that a file manager that starts slowly holds nobody up.
    g_dbus_connection_call(bus, kFileManagerBusName, kFileManagerObject, kFileManagerBusName, "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                           on_show_items, new std::string(folder));
    // Releases only this function's reference; the pending call keeps the connection alive.
    g_object_unref(bus);
    // Success means only that the request was queued. A later failure reaches the log, not the
    // caller, and the reply needs this thread's main context to be running.
    return {};
  }

  std::expected<void, std::string> open_uri(const std::string& uri) override { return launch_default(uri); }
};

}  // namespace

SystemLauncher& gio_system_launcher() {
  static GioSystemLauncher instance;
  return instance;
}

std::string file_uri_for_path(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  std::string uri = uri_of(file);
  g_object_unref(file);
  return uri;
}

}  // namespace tiru
