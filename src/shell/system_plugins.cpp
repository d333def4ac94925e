// The clipboard, opener and process plugins.
#include "app/desktop/system_hand_offs.h"
#include "core/command_binding.h"
#include "shell/shell.h"

namespace tiru {
namespace {

using TextAnswer = std::function<void(std::expected<std::string, std::string>)>;

void read_clipboard_text(TextAnswer answer) {
  // Asked without waiting: the owner of the clipboard may be this very loop.
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<TextAnswer> answer(static_cast<TextAnswer*>(data));
        if (text) (*answer)(std::string(text));
        else (*answer)(std::unexpected(std::string("the clipboard holds no text")));
      },
      new TextAnswer(std::move(answer)));
}

}  // namespace

std::vector<CommandRow> Shell::system_rows() {
  return {
      framework_command_answered_later("clipboard-manager", "read_text", read_clipboard_text),
      framework_command("opener", "open_url", open_external, arg::string("url")),
      framework_command("opener", "reveal_item_in_dir", reveal_in_finder, arg::string("path")),
      // Answered first: the program then quits and starts again.
      framework_command_answered_later("process", "restart", [this](std::function<void(std::nullptr_t)> answer) {
        answer(nullptr);
        restart_ = true;
        request_exit();
      }),
  };
}

}  // namespace tiru
