#pragma once
// Which pages listen to their window's close requests. A page that does has every close of its
// window held for it: the page decides, then destroys its window or keeps it.
#include <map>
#include <string>
#include <string_view>

namespace tiru {

inline constexpr std::string_view kCloseRequestedEvent = "tiru://close-requested";

class PageListeners {
 public:
  // A page started or stopped listening to `event`; only close requests matter here.
  void listen(const std::string& window, std::string_view event);
  void unlisten(const std::string& window, std::string_view event);
  // The page is gone (reloaded, crashed or closed): it holds nothing any more.
  void forget(const std::string& window);
  bool holds_close(const std::string& window) const;

 private:
  std::map<std::string, int> close_listeners_;
};

}  // namespace tiru
