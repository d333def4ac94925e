/*
 * Counts close-request listeners per window, so that a close is held while at least one remains;
 * other events are ignored.
 */
#include "app/windows/page_listeners.h"

namespace tiru {

void PageListeners::listen(const std::string& window, std::string_view event) {
  if (event == kCloseRequestedEvent) ++close_listeners_[window];
}

void PageListeners::unlisten(const std::string& window, std::string_view event) {
  if (event != kCloseRequestedEvent) return;
  auto it = close_listeners_.find(window);
  // Erasing at zero keeps stored counts positive, which lets holds_close test presence alone.
  if (it != close_listeners_.end() && --it->second == 0) close_listeners_.erase(it);
}

void PageListeners::forget(const std::string& window) { close_listeners_.erase(window); }

bool PageListeners::holds_close(const std::string& window) const { return close_listeners_.contains(window); }

}  // namespace tiru
