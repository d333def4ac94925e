#pragma once
// Facts about the machine and the build, for the page's usage statistics and its chrome.
#include <string>

#include "core/app_handle.h"

namespace tiru {

// The marker whose mere existence in the home folder marks an internal machine. Never created,
// read or removed here.
inline constexpr const char* kInternalMarker = ".tiru-internal";

// The processor architecture of this build ("x86_64", "aarch64", ...).
std::string host_arch();
// The platform name of this build for usage statistics.
std::string host_telemetry_platform();
// True when the marker exists in the home folder (HOME, else USERPROFILE), links followed.
bool is_internal_device();
// True: the native menu carries the document commands.
bool has_native_chrome();
// Sets the toolkit's dark-theme preference for the calling window.
void set_titlebar_theme(const WindowLabel& window, bool dark);

}  // namespace tiru
