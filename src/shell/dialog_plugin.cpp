// The dialog plugin: open and save choosers and message boxes over the calling window. Each answers
// from its response signal; no nested main loop runs.
#include <filesystem>

#include "app/windows/dialog_options.h"
#include "core/command_binding.h"
#include "shell/file_chooser.h"
#include "shell/shell.h"

namespace tiru {
namespace {

using Answer = std::function<void(std::expected<Json, std::string>)>;

// A default path names a folder to start in, or a file (its folder and name).
void apply_default_path(FileChooserRequest& request, const std::optional<std::string>& default_path) {
  if (!default_path || default_path->empty()) return;
  std::error_code error;
  // The error_code overload does not throw; a path that does not exist or cannot be examined
  // counts as no directory and is handled as a file below.
  if (std::filesystem::is_directory(*default_path, error)) {
    request.folder = default_path;
    return;
  }
  std::filesystem::path path(*default_path);
  // Only a save chooser takes a proposed name for a file that may not exist yet, so the other
  // actions keep the path whole.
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
  // GTK does not allow multiple selection in save mode, so the option is dropped there.
  request.multiple = options.multiple && action != GTK_FILE_CHOOSER_ACTION_SAVE;
  apply_default_path(request, options.default_path);
  return request;
}

// Shared by the response and destroy handlers of one message box. The answered flag keeps the
// destroy handler from answering a second time, and that handler also frees the record.
struct PendingMessage {
  Answer answer;
  bool answered = false;
};

void show_message(const MessageDialogOptions& options, GtkWindow* parent, Answer answer) {
  using Kind = MessageDialogOptions::Kind;
  using Buttons = MessageDialogOptions::Buttons;
  const GtkMessageType type = options.kind == Kind::error     ? GTK_MESSAGE_ERROR
                              : options.kind == Kind::warning ? GTK_MESSAGE_WARNING
                                                              : GTK_MESSAGE_INFO;
  const GtkButtonsType buttons = options.buttons == Buttons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                 : options.buttons == Buttons::yes_no  ? GTK_BUTTONS_YES_NO
                                                                       : GTK_BUTTONS_OK;
  // The message goes through %s so that a percent sign in it is not read as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, buttons, "%s", options.message.c_str());
  if (options.title) gtk_window_set_title(GTK_WINDOW(dialog), options.title->c_str());
  auto* pending = new PendingMessage{std::move(answer)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, PendingMessage* pending) {
                     pending->answered = true;
                     // Only OK and Yes count as true; Cancel, No and closing the box give false.
                     pending->answer(Json(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES));
                     // Destroying the dialog runs the destroy handler, which deletes pending, so
                     // pending must not be touched after this call.
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   pending);
  // Gone with its window before an answer: the page hears "no".
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, PendingMessage* pending) {
                     if (!pending->answered) pending->answer(Json(false));
                     delete pending;
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace

// Each handler parses its arguments first and answers a parse error at once, without showing a
// dialog; otherwise the answer comes from a callback after the handler has returned. The handlers
// hold this through parent_of, so the rows must not be called once the Shell is gone.
std::vector<CommandRow> Shell::dialog_rows() {
  // A label that matches no window gives a null parent.
  auto parent_of = [this](const WindowLabel& label) {
    PageWindow* page = window_labelled(label.label);
    return page ? page->window : nullptr;
  };
  auto open = [parent_of](const WindowLabel& window, const Json& args, Answer answer) {
    auto options = file_dialog_options(args);
    if (!options) return answer(std::unexpected(options.error()));
    auto action = options->directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    // Copied out because options is a local and is gone by the time the user answers.
    const bool multiple = options->multiple;
    show_file_chooser(chooser_request(*options, action, parent_of(window), options->directory ? "Open Folder" : "Open"),
                      [answer, multiple](FileChooserAnswer chosen) {
                        std::vector<std::string> paths;
                        // Entries without a local path are left out. A cancelled chooser brings no
                        // paths, so its answer is built from an empty list.
                        for (const auto& path : chosen.paths)
                          if (path) paths.push_back(*path);
                        answer(open_dialog_answer(paths, multiple));
                      });
  };
  auto save = [parent_of](const WindowLabel& window, const Json& args, Answer answer) {
    auto options = file_dialog_options(args);
    if (!options) return answer(std::unexpected(options.error()));
    show_file_chooser(chooser_request(*options, GTK_FILE_CHOOSER_ACTION_SAVE, parent_of(window), "Save"),
                      [answer](FileChooserAnswer chosen) {
                        // Unlike open, a save reports a chosen entry without a local path as an
                        // error; a cancel is answered with an empty optional.
                        auto outcome = save_outcome(chosen);
                        if (outcome) answer(Json(*outcome));
                        else answer(std::unexpected(outcome.error()));
                      });
  };
  auto message = [parent_of](const WindowLabel& window, const Json& args, Answer answer) {
    auto options = message_dialog_options(args);
    if (!options) return answer(std::unexpected(options.error()));
    show_message(*options, parent_of(window), std::move(answer));
  };
  return {
      framework_command_answered_later("dialog", "open", open, arg::window(), arg::call_args()),
      framework_command_answered_later("dialog", "save", save, arg::window(), arg::call_args()),
      framework_command_answered_later("dialog", "message", message, arg::window(), arg::call_args()),
  };
}

}  // namespace tiru
