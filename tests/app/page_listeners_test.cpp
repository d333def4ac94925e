#include "app/windows/page_listeners.h"

#include <gtest/gtest.h>

namespace tiru {
namespace {

TEST(PageListeners, ClosesAreHeldWhileThePageListensToThem) {
  PageListeners listeners;
  listeners.listen("main", "tiru://drag-drop");
  EXPECT_FALSE(listeners.holds_close("main"));

  listeners.listen("main", "tiru://close-requested");
  listeners.listen("main", "tiru://close-requested");
  // Registrations are counted: two listens less one unlisten leave one, so the close is still
  // held.
  listeners.unlisten("main", "tiru://close-requested");
  EXPECT_TRUE(listeners.holds_close("main"));
  EXPECT_FALSE(listeners.holds_close("agent"));
  listeners.unlisten("main", "tiru://close-requested");
  EXPECT_FALSE(listeners.holds_close("main"));
  listeners.unlisten("main", "tiru://close-requested");  // one too many changes nothing
  EXPECT_FALSE(listeners.holds_close("main"));
}

TEST(PageListeners, APageThatIsGoneHoldsNothing) {
  PageListeners listeners;
  listeners.listen("main", "tiru://close-requested");
  listeners.listen("agent", "tiru://close-requested");
  // Clears `main` whatever its count, without an unlisten; `agent` keeps its own registration.
  listeners.forget("main");
  EXPECT_FALSE(listeners.holds_close("main"));
  EXPECT_TRUE(listeners.holds_close("agent"));
}

}  // namespace
}  // namespace tiru
