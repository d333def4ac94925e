#pragma once
// Runs commands through the real command table with a fake application, headless.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "commands/command_rows.h"
#include "core/command_table.h"

namespace tiru::testing {

class FakeApp : public AppHandle {
 public:
  struct ChannelMessage {
    std::string window;
    std::uint32_t channel;
    Json message;
  };

  void emit(const std::string& event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    events.emplace_back(event, payload);
  }
  void send_channel(const std::string& window, std::uint32_t channel, const Json& message) override {
    std::lock_guard lock(mutex_);
    channel_messages.push_back({window, channel, message});
  }
  std::filesystem::path app_support_dir() const override { return support_dir; }
  std::optional<std::string> statistics_endpoint() const override { return statistics; }

  std::optional<std::string> statistics;
  std::filesystem::path support_dir = std::filesystem::temp_directory_path() / "tiru-test-support";
  std::vector<std::pair<std::string, Json>> events;
  std::vector<ChannelMessage> channel_messages;

 private:
  std::mutex mutex_;
};

// The main loop of the tests: work posted from the pool runs when the test pumps it.
class QueueMainContext : public MainContext {
 public:
  void post(std::function<void()> work) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    ready_.notify_all();
  }

  // Runs posted work until `done` holds; false after the timeout.
  template <typename Pred>
  bool pump_until(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return false;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
};

class CommandHarness {
 public:
  explicit CommandHarness(std::vector<CommandRow> rows = all_command_rows(), Grants grants = nullptr)
      : table(std::move(rows), app, main, pool, std::move(grants)) {}

  // Calls a command as the page would and waits for its one answer.
  std::optional<Reply> call(const std::string& name, Payload payload = Json::object(),
                            const std::string& window = "main") {
    std::vector<Reply> answers;
    table.invoke(CommandCall{name, std::move(payload), window, [&answers](Reply r) { answers.push_back(std::move(r)); }});
    if (!main.pump_until([&] { return !answers.empty(); })) throw std::runtime_error("no answer for " + name);
    if (answers.size() != 1) throw std::runtime_error("answered more than once: " + name);
    Reply reply = std::move(answers.front());
    // A reply written out as text reaches the page as that text, which it parses.
    if (reply.is_written()) reply.value = Json::parse(std::exchange(reply.json_text, {}));
    return reply;
  }

  FakeApp app;
  QueueMainContext main;
  CommandTable table;
  ThreadPool pool{4};  // destroyed first: its running jobs still use the table
};

}  // namespace tiru::testing
