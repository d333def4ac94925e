/*
 * Drives the commands that open and close the agent window, and the handling of destroyed windows,
 * against a fake window system that logs each request as text in calls. Two tests install that
 * fake through ScopedNativeWindows before they build the harness and send commands. The destroy
 * rules are tested without a command, by handing a FakeApp and the fake to on_window_destroyed,
 * and the last test installs no windows at all.
 */
#include <gtest/gtest.h>

#include "app/windows/agent_window.h"
#include "fake_native_windows.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using testing::CommandHarness;
using testing::FakeApp;
using testing::FakeNativeWindows;
using Calls = std::vector<std::string>;

TEST(AgentWindow, OpenedTwiceMakesOneWindowAndThenBringsItForward) {
  FakeNativeWindows windows;
  ScopedNativeWindows installed(windows);
  CommandHarness h;
  for (int i = 0; i < 2; ++i) {
    auto reply = h.call("open_agent_window");
    ASSERT_FALSE(reply->is_error()) << reply->error;
    EXPECT_EQ(reply->value, nullptr);
  }
  // The second round must find the window open, so it logs a forward instead of a second create;
  // both rounds go through the main thread first.
  EXPECT_EQ(windows.calls, (Calls{"on main", "create agent", "on main", "forward agent"}));
  ASSERT_EQ(windows.created.size(), 1u);
  const WindowConfig& agent = windows.created.front();
  EXPECT_EQ(agent.url, "index.html?agentWindow=1");
  EXPECT_EQ(agent.title, "Tiru AI");
  EXPECT_EQ((std::vector{agent.width, agent.height, agent.min_width, agent.min_height}), (std::vector{440, 640, 320, 360}));
}

TEST(AgentWindow, CloseAsksTheAgentWindowOnlyWhenItExists) {
  FakeNativeWindows windows;
  ScopedNativeWindows installed(windows);
  CommandHarness h;
  auto reply = h.call("close_agent_window");
  EXPECT_EQ(reply->value, nullptr);
  // Closing a window that is not open still succeeds with null, and neither a window request nor
  // an event may come of it.
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_TRUE(h.app.events.empty());

  windows.open.insert("agent");
  windows.close_outcome = std::unexpected("the window system said no");
  reply = h.call("close_agent_window");
  EXPECT_EQ(reply->error, "the window system said no");
  EXPECT_EQ(windows.calls, Calls{"close agent"});
}

TEST(WindowEvents, DestroyedWindowsFollowTheirRules) {
  struct Case {
    const char* label;
    bool agent_open;
    Calls calls;
    bool agent_closed_event;
  };
  // Destroying main closes an open agent window but sends no closed event for it; that event
  // belongs to the agent window's own destruction, as the third row shows.
  const Case cases[] = {
      {"main", true, {"close agent"}, false},
      {"main", false, {}, false},
      {"agent", false, {}, true},
      {"other", true, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + (c.agent_open ? " with the agent window open" : ""));
    FakeNativeWindows windows;
    if (c.agent_open) windows.open.insert("agent");
    FakeApp app;
    on_window_destroyed(app, windows, c.label);
    EXPECT_EQ(windows.calls, c.calls);
    std::vector<std::pair<std::string, Json>> events;
    if (c.agent_closed_event) events.emplace_back("tiru-agent:closed", nullptr);
    EXPECT_EQ(app.events, events);
  }
}

TEST(WindowEvents, WithoutWindowsTheWindowCommandsAnswerAnError) {
  CommandHarness h;
  // Opening needs windows and fails, while closing finds nothing to close and answers null.
  EXPECT_EQ(h.call("open_agent_window")->error, "this process shows no windows");
  EXPECT_EQ(h.call("close_agent_window")->value, nullptr);
}

}  // namespace
}  // namespace tiru
