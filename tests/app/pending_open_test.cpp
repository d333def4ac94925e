/*
 * Checks that paths from several appends queue in arrival order and that taking them leaves the
 * queue empty.
 */
#include "app/desktop/pending_open.h"

#include <gtest/gtest.h>

namespace tiru {
namespace {

TEST(PendingOpen, TwoHandOversBeforeATakeQueueInArrivalOrder) {
  PendingOpen pending;
  pending.append({"/a", "/b"});
  pending.append({"/c"});
  EXPECT_EQ(take_pending_open(pending), (std::vector<std::string>{"/a", "/b", "/c"}));
  EXPECT_TRUE(take_pending_open(pending).empty());
}

}  // namespace
}  // namespace tiru
