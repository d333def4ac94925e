// The dialog plugin: open and save choosers and message boxes over the calling window. Each answers
// from its response signal; no nested main loop runs.
#include <filesystem>

#include "app/dialog_options.h"
#include "shell/file_chooser.h"
#include "shell/shell.h"

namespace tiru {
namespace {

using Resolve = std::function<void(Reply)>;

// A default path names a folder to start in, or a file (its folder and name).
void apply_default_path(FileChooserRequest& request, const std::optional<std::string>& default_path) {
  if (!default_path || default_path->empty()) return;
  std::error_code error;
  if (std::filesystem::is_directory(*default_path, error)) {
    request.folder = default_path;
    return;
  }
  std::filesystem::path path(*default_path);
  if (request.action != GTK_FILE_CHOOSER_ACTION_SAVE) {
    request.file = default_path;
    return;
  }
  if (path.has_parent_path()) request.folder = path.parent_path().string();
  request.name = path.filename().string();
}

FileChooserRequest chooser_request(const FileDialogOptions& options, GtkFileChooserAction action, GtkWindow* parent,
                                   const char* default_title) {
  FileChooserRequest request;
  request.action = action;
  request.title = options.title.value_or(default_title);
  request.parent = parent;
  request.filters = options.filters;
  request.multiple = options.multiple && action != GTK_FILE_CHOOSER_ACTION_SAVE;
  apply_default_path(request, options.default_path);
  return request;
}

struct PendingMessage {
  Resolve resolve;
  bool answered = false;
};

void show_message(const MessageDialogOptions& options, GtkWindow* parent, Resolve resolve) {
  using Kind = MessageDialogOptions::Kind;
  using Buttons = MessageDialogOptions::Buttons;
  const GtkMessageType type = options.kind == Kind::error     ? GTK_MESSAGE_ERROR
                              : options.kind == Kind::warning ? GTK_MESSAGE_WARNING
                                                              : GTK_MESSAGE_INFO;
  const GtkButtonsType buttons = options.buttons == Buttons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                 : options.buttons == Buttons::yes_no  ? GTK_BUTTONS_YES_NO
                                                                       : GTK_BUTTONS_OK;
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, buttons, "%s", options.message.c_str());
  if (options.title) gtk_window_set_title(GTK_WINDOW(dialog), options.title->c_str());
  auto* pending = new PendingMessage{std::move(resolve)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, PendingMessage* pending) {
                     pending->answered = true;
                     pending->resolve(Reply::of_json(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES));
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   pending);
  // Gone with its window before an answer: the page hears "no".
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, PendingMessage* pending) {
                     if (!pending->answered) pending->resolve(Reply::of_json(false));
                     delete pending;
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace

void Shell::add_dialog_plugin() {
  auto parent_of = [this](const std::string& label) {
    PageWindow* page = window_labelled(label);
    return page ? page->window : nullptr;
  };
  plugins_->add("dialog", "open", [parent_of](const Json& args, const std::string& window, Resolve resolve) {
    auto options = file_dialog_options(args);
    if (!options) return resolve(Reply::of_error(options.error()));
    auto action = options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    const bool multiple = options->multiple;
    show_file_chooser(chooser_request(*options, action, parent_of(window), options->directory ? "Open Folder" : "Open"),
                      [resolve, multiple](FileChooserAnswer answer) {
                        std::vector<std::string> paths;
                        for (const auto& path : answer.paths)
                          if (path) paths.push_back(*path);
                        resolve(Reply::of_json(open_dialog_answer(paths, multiple)));
                      });
  });
  plugins_->add("dialog", "save", [parent_of](const Json& args, const std::string& window, Resolve resolve) {
    auto options = file_dialog_options(args);
    if (!options) return resolve(Reply::of_error(options.error()));
    show_file_chooser(chooser_request(*options, GTK_FILE_CHOOSER_ACTION_SAVE, parent_of(window), "Save"),
                      [resolve](FileChooserAnswer answer) {
                        auto outcome = save_outcome(answer);
                        resolve(outcome ? Reply::of_json(*outcome) : Reply::of_error(outcome.error()));
                      });
  });
  plugins_->add("dialog", "message", [parent_of](const Json& args, const std::string& window, Resolve resolve) {
    auto options = message_dialog_options(args);
    if (!options) return resolve(Reply::of_error(options.error()));
    show_message(*options, parent_of(window), std::move(resolve));
  });
}

}  // namespace tiru
