#pragma once
// What the page asks of the system's dialogs (the dialog plugin's arguments) and how they answer.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tiru {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the point; "*" for every file
};

// An open or save dialog: {options: {title, defaultPath, filters, multiple, directory}}.
struct FileDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<DialogFilter> filters;
  bool multiple = false;
  bool directory = false;
};

// A message box: {message, title, kind, buttons}.
struct MessageDialogOptions {
  enum class Kind { info, warning, error };
  enum class Buttons { ok, ok_cancel, yes_no };
  std::string message;
  std::optional<std::string> title;
  Kind kind = Kind::info;
  Buttons buttons = Buttons::ok;
};

std::expected<FileDialogOptions, std::string> file_dialog_options(const Json& args);
std::expected<MessageDialogOptions, std::string> message_dialog_options(const Json& args);

// A file-name pattern for an extension that matches it in any letter case ("md" -> "*.[mM][dD]").
std::string extension_pattern(std::string_view extension);

// The open dialog's answer: null when cancelled, else one path, or the list when several may be chosen.
Json open_dialog_answer(const std::vector<std::string>& paths, bool multiple);

}  // namespace tiru
