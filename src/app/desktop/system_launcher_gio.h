#pragma once
#include <string>

#include "app/desktop/system_launcher.h"

namespace tiru {

// The desktop's launcher through GIO: an entry is shown by the file manager's
// org.freedesktop.FileManager1 interface on the session bus (its folder is opened instead when no file
// manager answers there), and a link goes to the default program for its scheme.
SystemLauncher& gio_system_launcher();

// The file URI of a path, a relative one taken from the working folder. Whatever the path holds, even a
// leading "-", stays part of the path.
std::string file_uri_for_path(const std::string& path);

}  // namespace tiru
