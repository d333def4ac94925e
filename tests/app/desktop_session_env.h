#pragma once
// Points this test process's desktop folders and settings at private places before GLib first
// reads them (GLib keeps what it read for the life of the process): tests never see or change
// the real session's default applications or proxy settings.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tiru::testing {

struct DesktopSession {
  std::filesystem::path data_home;    // XDG_DATA_HOME
  std::filesystem::path data_dir;     // the one entry of XDG_DATA_DIRS
  std::filesystem::path config_home;  // XDG_CONFIG_HOME: mimeapps.list
};

inline const DesktopSession& desktop_session() {
  static const struct Owned {
    DesktopSession session;
    std::filesystem::path root;
    Owned() {
      char pattern[] = "/tmp/tiru-desktop-XXXXXX";
      root = mkdtemp(pattern);
      session = {root / "data", root / "data-dirs", root / "config"};
      // Settings schemas stay where the system keeps them; settings values live in memory.
      const char* system_dirs = std::getenv("XDG_DATA_DIRS");
      std::string schema_dirs, dirs = system_dirs && *system_dirs ? system_dirs : "/usr/local/share:/usr/share";
      for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) schema_dirs += (schema_dirs.empty() ? "" : ":") + dirs.substr(start, end - start) + "/glib-2.0/schemas";
        start = end + 1;
      }
      std::filesystem::create_directories(session.data_home / "applications");
      std::filesystem::create_directories(session.data_dir / "applications");
      std::filesystem::create_directories(session.config_home);
      setenv("GSETTINGS_SCHEMA_DIR", schema_dirs.c_str(), 1);
      setenv("GSETTINGS_BACKEND", "memory", 1);
      setenv("XDG_DATA_HOME", session.data_home.c_str(), 1);
      setenv("XDG_DATA_DIRS", session.data_dir.c_str(), 1);
      setenv("XDG_CONFIG_HOME", session.config_home.c_str(), 1);
      setenv("XDG_CONFIG_DIRS", (root / "config-dirs").c_str(), 1);
    }
    ~Owned() {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    }
  } owned;
  return owned.session;
}

}  // namespace tiru::testing
