#pragma once
// Which copy of the program is running decides whether it may update itself: only a bundle, a
// user-owned folder holding `versions/<version>/` and the link `current` to the running one.
#include <expected>
#include <string>

namespace tiru::updater {

enum class InstallKind { bundle, source_build, system };

struct Installation {
  InstallKind kind = InstallKind::system;
  std::string bundle_root;  // a bundle's folder, else empty
};

inline constexpr const char* kProgramName = "harnic-tiru";
inline constexpr const char* kBundleManifest = "bundle.json";

// `executable` is the running program's real path.
Installation find_installation(const std::string& executable);

// Nothing for a bundle; else the error that tells the user where to update.
std::expected<void, std::string> require_self_update(const Installation& installation);

// The program a restart starts: the bundle's current version, else the file the process came from.
std::string program_to_restart(const Installation& installation);

}  // namespace tiru::updater
