/*
 * Links the menu's Quit item to the page's answer through two atomic flags, which the menu, the
 * command and the timer's thread share without a lock. A menu event arms the timer, acknowledge
 * sets a flag, and the timer's work reads it to decide whether to exit.
 */
#include "app/windows/quit_handshake.h"

#include "app/windows/native_menu.h"

namespace tiru {

void QuitHandshake::quit_requested(const Host& host) {
  if (timer_running_.exchange(true)) return;
  acknowledged_.exchange(false);
  host.run_after(kWait, [this, exit_app = host.exit_app] {
    // Read before the timer is marked free: in the other order a new Quit could arm and clear the
    // flag first, and the program would exit although the page had answered.
    const bool acknowledged = acknowledged_.load();
    timer_running_.store(false);
    if (!acknowledged) exit_app();
  });
}

void QuitHandshake::acknowledge() { acknowledged_.exchange(true); }

QuitHandshake& quit_handshake() {
  static QuitHandshake handshake;
  return handshake;
}

void quit_ack() { quit_handshake().acknowledge(); }

void on_menu_event(AppHandle& app, QuitHandshake& quit, const QuitHandshake::Host& host, const std::string& id) {
  // Arming comes before the event goes out, because arming clears the acknowledgement and would
  // wipe a quick answer from the page.
  if (id == kQuitItem) quit.quit_requested(host);
  app.emit("menu", id);
}

}  // namespace tiru
