#pragma once
// The quit handshake: the menu's Quit item arms a two-second timer; the page acknowledges with
// quit_ack and then closes itself in its own way (drafts, unsaved changes). Without an
// acknowledgement the program exits with code 0 when the timer runs out.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "core/app_handle.h"

namespace tiru {

class QuitHandshake {
 public:
  static constexpr std::chrono::milliseconds kWait{2000};

  // What the handshake needs of the running program.
  struct Host {
    // Runs `work` once, `delay` from now, off the main thread.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> run_after;
    // Asks the application to end with exit code 0.
    std::function<void()> exit_app;
  };

  // The Quit item was chosen: arms a timer unless one runs; a second choice within the wait
  // starts none and leaves the acknowledgement as it is.
  void quit_requested(const Host& host);
  // The page took the current request over. Outside a request it only marks the next arming,
  // which clears it.
  void acknowledge();

 private:
  std::atomic<bool> timer_running_{false};
  std::atomic<bool> acknowledged_{false};
};

// The handshake of this process, as the menu that arms it is the process's.
QuitHandshake& quit_handshake();

// The command quit_ack.
void quit_ack();

// A chosen item of the program's menu: "quit_app" arms the handshake; every id, that one too,
// goes to every window as the event "menu".
void on_menu_event(AppHandle& app, QuitHandshake& quit, const QuitHandshake::Host& host, const std::string& id);

}  // namespace tiru
