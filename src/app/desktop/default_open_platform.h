#pragma once
#include <optional>
#include <string>

namespace tiru::default_open {

// The desktop's default-application database, asked by MIME type and desktop-entry id.
// No query fails: whatever cannot be found answers none.
class Platform {
 public:
  virtual ~Platform() = default;

  // This program's desktop-entry id, when that entry is installed.
  virtual std::optional<std::string> own_id() = 0;
  // The desktop-entry id of the default application for a MIME type.
  virtual std::optional<std::string> handler(const std::string& mime) = 0;
  // The file of the application's desktop entry; an application is installed exactly when it has one.
  virtual std::optional<std::string> app_path(const std::string& app_id) = 0;
  // The application's name in the user's language; none when it is not installed.
  virtual std::optional<std::string> app_name(const std::string& app_id) = 0;
  // Makes the application the default for the MIME type. Nothing is reported: the next
  // status shows what actually happened.
  virtual void set_default(const std::string& mime, const std::string& app_id) = 0;
};

// The session's own database (GIO and mimeapps.list), for this program's desktop entry.
Platform& system_platform();

}  // namespace tiru::default_open
