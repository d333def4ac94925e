#pragma once
// The system's file chooser, answered from its response signal: the main loop keeps running while
// it is open, so commands, events and the quit timer go on.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/windows/dialog_options.h"
#include "app/windows/native_windows.h"

namespace tiru {

struct FileChooserRequest {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title;
  GtkWindow* parent = nullptr;  // none: the chooser stands on its own
  std::optional<std::string> folder;
  std::optional<std::string> name;  // the save chooser's name field, exactly as given
  std::optional<std::string> file;  // a file to preselect
  std::vector<DialogFilter> filters;
  bool multiple = false;
};

// What the user did: accepted or not, and the chosen entries' paths (none for an entry that has
// no local path).
struct FileChooserAnswer {
  bool accepted = false;
  std::vector<std::optional<std::string>> paths;
};

void show_file_chooser(const FileChooserRequest& request, std::function<void(FileChooserAnswer)> done);

// The answer of a save chooser: the path, none when cancelled, or an error text.
NativeWindows::SavePanelOutcome save_outcome(const FileChooserAnswer& answer);

}  // namespace tiru
