// The clipboard, opener and process plugins.
#include "app/system_hand_offs.h"
#include "shell/plugin_args.h"
#include "shell/shell.h"

namespace tiru {
namespace {

using Resolve = std::function<void(Reply)>;

Reply reply_of(const std::expected<void, std::string>& outcome) {
  return outcome ? Reply::of_json(nullptr) : Reply::of_error(outcome.error());
}

}  // namespace

void Shell::add_system_plugins() {
  plugins_->add("clipboard-manager", "read_text", [](const Json&, const std::string&, Resolve resolve) {
    // Asked without waiting: the owner of the clipboard may be this very loop.
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          std::unique_ptr<Resolve> resolve(static_cast<Resolve*>(data));
          (*resolve)(text ? Reply::of_json(text) : Reply::of_error("the clipboard holds no text"));
        },
        new Resolve(std::move(resolve)));
  });
  plugins_->add("opener", "open_url", [](const Json& args, const std::string&, Resolve resolve) {
    resolve(reply_of(open_external(text_arg(args, "url"))));
  });
  plugins_->add("opener", "reveal_item_in_dir", [](const Json& args, const std::string&, Resolve resolve) {
    resolve(reply_of(reveal_in_finder(text_arg(args, "path"))));
  });
  plugins_->add("process", "restart", [this](const Json&, const std::string&, Resolve resolve) {
    resolve(Reply::of_json(nullptr));
    restart_ = true;
    request_exit();
  });
}

}  // namespace tiru
