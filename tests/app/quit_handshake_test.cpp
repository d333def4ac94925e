/*
 * Checks the exchange that decides whether a quit request ends the program: a request starts a
 * two-second timer, and the program exits when it fires unless an acknowledgement came in between.
 * QuitHandshake gets a Host with two callbacks, one to start a timer and one to exit. Here both
 * only record, on a clock moved by hand, so no test waits in real time. The last two tests enter
 * from further out, through menu events and the `quit_ack` command.
 */
#include "app/windows/quit_handshake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/command_harness.h"

namespace tiru {
namespace {

using namespace std::chrono_literals;
using testing::FakeApp;

// A clock the test moves by hand: timers run when their time has come.
class FakeTimers {
 public:
  // Both callbacks capture `this`, so this object must outlive their use.
  QuitHandshake::Host host() {
    return {[this](std::chrono::milliseconds delay, std::function<void()> work) {
              ++started_;
              timers_.push_back({now_ + delay, std::move(work)});
            },
            [this] { exits_.push_back(now_); }};
  }

  // Time jumps first, then due timers run in the order they were started. One advance of 5000ms
  // from zero would record an exit due at 2000ms as 5000ms.
  void advance(std::chrono::milliseconds by) {
    now_ += by;
    for (auto it = timers_.begin(); it != timers_.end();) {
      if (it->due > now_) {
        ++it;
        continue;
      }
      auto work = std::move(it->work);
      it = timers_.erase(it);
      work();
    }
  }

  std::size_t started() const { return started_; }
  const std::vector<std::chrono::milliseconds>& exits() const { return exits_; }

 private:
  struct Timer {
    std::chrono::milliseconds due;
    std::function<void()> work;
  };
  std::chrono::milliseconds now_{0};
  // Counts timers that have already fired as well, which the size of timers_ would not.
  std::size_t started_ = 0;
  std::vector<Timer> timers_;
  std::vector<std::chrono::milliseconds> exits_;
};

TEST(QuitHandshake, WithoutAnAcknowledgementTheProgramExitsAfterTwoSeconds) {
  FakeTimers clock;
  QuitHandshake quit;
  quit.quit_requested(clock.host());
  // Brackets the limit from both sides: nothing at 1999ms, the exit at exactly 2000ms.
  clock.advance(1999ms);
  EXPECT_TRUE(clock.exits().empty());
  clock.advance(1ms);
  EXPECT_EQ(clock.exits(), std::vector{2000ms});
}

TEST(QuitHandshake, AnAcknowledgementWithinTheWaitKeepsTheProgram) {
  FakeTimers clock;
  QuitHandshake quit;
  quit.quit_requested(clock.host());
  clock.advance(1500ms);
  quit.acknowledge();
  clock.advance(1000ms);
  EXPECT_TRUE(clock.exits().empty());
}

TEST(QuitHandshake, ASecondQuitWithinTheWaitStartsNoSecondTimer) {
  FakeTimers clock;
  QuitHandshake quit;
  quit.quit_requested(clock.host());
  quit.acknowledge();
  clock.advance(1000ms);
  quit.quit_requested(clock.host());  // leaves the acknowledgement alone
  EXPECT_EQ(clock.started(), 1u);
  clock.advance(5000ms);
  EXPECT_TRUE(clock.exits().empty());
}

TEST(QuitHandshake, AQuitAfterACancelledOneArmsAgainAndClearsTheOldAcknowledgement) {
  FakeTimers clock;
  QuitHandshake quit;
  quit.quit_requested(clock.host());
  quit.acknowledge();
  clock.advance(2000ms);  // the page kept the program (the user cancelled)
  quit.quit_requested(clock.host());
  clock.advance(2000ms);
  // The second wait starts at 2000ms and lasts 2000ms, hence 4000ms. An old acknowledgement still
  // in force would leave the list empty.
  EXPECT_EQ(clock.exits(), std::vector{4000ms});
}

TEST(QuitHandshake, AnAcknowledgementWhileIdleDoesNotCountForTheNextQuit) {
  FakeTimers clock;
  QuitHandshake quit;
  quit.acknowledge();
  quit.quit_requested(clock.host());
  clock.advance(2000ms);
  EXPECT_EQ(clock.exits(), std::vector{2000ms});
}

TEST(MenuEvents, EveryItemGoesToThePageAndOnlyQuitArmsTheTimer) {
  FakeTimers clock;
  QuitHandshake quit;
  FakeApp app;
  // `quit_app` comes twice to show that both reach the page while the second arms no further
  // timer.
  for (const char* id : {"check_update", "toggle_edit", "quit_app", "quit_app", "new"})
    on_menu_event(app, quit, clock.host(), id);
  std::vector<std::pair<std::string, Json>> expected;
  for (const char* id : {"check_update", "toggle_edit", "quit_app", "quit_app", "new"}) expected.emplace_back("menu", id);
  EXPECT_EQ(app.events, expected);
  EXPECT_EQ(clock.started(), 1u);
}

TEST(MenuEvents, QuitAckAnswersNullAndAcknowledgesTheProcessHandshake) {
  FakeTimers clock;
  // The command has no access to a local handshake, so the request goes to the process-wide one.
  // Advancing the full 2000ms also ends its wait.
  quit_handshake().quit_requested(clock.host());
  testing::CommandHarness h;
  auto reply = h.call("quit_ack", Json{{"ignored", 1}});
  ASSERT_FALSE(reply->is_error()) << reply->error;
  EXPECT_EQ(reply->value, nullptr);
  clock.advance(2000ms);
  EXPECT_TRUE(clock.exits().empty());
}

}  // namespace
}  // namespace tiru
