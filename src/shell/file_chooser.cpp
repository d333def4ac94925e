/*
 * Shows GTK's native file chooser and turns the user's response into a FileChooserAnswer for a
 * callback. show_file_chooser configures the dialog from the request, shows it and returns at
 * once; the response handler later collects the paths through answer_of and runs done. The
 * heap-allocated PendingChooser carries the callback and the dialog from one to the other.
 * save_outcome is a separate step with which a caller reduces the answer to a single path.
 */
#include "shell/file_chooser.h"

namespace tiru {
namespace {

struct PendingChooser {
  GtkFileChooserNative* chooser;
  std::function<void(FileChooserAnswer)> done;
};

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
  for (const auto& wanted : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, wanted.name.c_str());
    for (const auto& extension : wanted.extensions)
      gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

FileChooserAnswer answer_of(GtkFileChooser* chooser, gint response) {
  FileChooserAnswer answer;
  answer.accepted = response == GTK_RESPONSE_ACCEPT;
  if (!answer.accepted) return answer;
  // The list and the GFile objects in it both belong to the caller, so g_slist_free_full releases
  // them together.
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* it = files; it; it = it->next) {
    char* path = g_file_get_path(G_FILE(it->data));
    // The entry is kept as nullopt rather than skipped, so that save_outcome can tell a file
    // without a local path from an empty selection.
    answer.paths.push_back(path ? std::optional<std::string>(path) : std::nullopt);
    g_free(path);
  }
  g_slist_free_full(files, g_object_unref);
  return answer;
}

}  // namespace

void show_file_chooser(const FileChooserRequest& request, std::function<void(FileChooserAnswer)> done) {
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(request.title.c_str(), request.parent, request.action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  if (request.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, TRUE);
  }
  if (request.folder) gtk_file_chooser_set_current_folder(chooser, request.folder->c_str());
  if (request.file) gtk_file_chooser_set_filename(chooser, request.file->c_str());
  if (request.name) gtk_file_chooser_set_current_name(chooser, request.name->c_str());
  add_filters(chooser, request.filters);

  auto* pending = new PendingChooser{native, std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, PendingChooser* pending) {
                     FileChooserAnswer answer = answer_of(GTK_FILE_CHOOSER(dialog), response);
                     // The callback is moved out and the record freed before the call, so done may
                     // open another chooser without depending on this one's state.
                     auto done = std::move(pending->done);
                     GtkFileChooserNative* chooser = pending->chooser;
                     delete pending;
                     done(std::move(answer));
                     // Released once its own signal is over.
                     g_idle_add(G_SOURCE_FUNC(+[](gpointer object) {
                                  g_object_unref(object);
                                  return G_SOURCE_REMOVE;
                                }),
                                chooser);
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

NativeWindows::SavePanelOutcome save_outcome(const FileChooserAnswer& answer) {
  // A cancel is a valid result, an expected holding an empty optional, and not an error.
  if (!answer.accepted) return std::nullopt;
  if (answer.paths.empty()) return std::unexpected("保存框未返回 URL");
  if (!answer.paths.front()) return std::unexpected("URL 无路径");
  return answer.paths.front();
}

}  // namespace tiru
