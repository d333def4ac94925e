#pragma once
#include <string>

#include "app/desktop/default_open_platform.h"

namespace tiru::default_open {

// The id under which the run script installs this program's desktop entry.
inline constexpr const char* kDesktopEntryId = "com.quob.harnicvelt.desktop";

// Default applications through GIO: desktop entries found in the XDG data folders,
// defaults read from and written to mimeapps.list.
class GioPlatform : public Platform {
 public:
  explicit GioPlatform(std::string own_desktop_id);

  std::optional<std::string> own_id() override;
  std::optional<std::string> handler(const std::string& mime) override;
  std::optional<std::string> app_path(const std::string& app_id) override;
  std::optional<std::string> app_name(const std::string& app_id) override;
  void set_default(const std::string& mime, const std::string& app_id) override;

 private:
  std::string own_desktop_id_;
};

}  // namespace tiru::default_open
