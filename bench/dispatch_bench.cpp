// Dispatch overhead of the command table: decode, run, encode, answer.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <mutex>
#include <condition_variable>

#include "commands/command_rows.h"
#include "core/command_table.h"

namespace tiru {
namespace {

// Measures a command's full round trip through CommandTable, once in the main-thread run mode and
// once in the task-pool mode. run_dispatch builds a table with a single row, invokes it, then
// drains BlockingMain on the benchmark's own thread until the reply callback has set its flag.
// NullApp fills the app slot with stubs that do nothing.
class NullApp : public AppHandle {
 public:
  void emit(const std::string&, const Json&) override {}
  void send_channel(const std::string&, std::uint32_t, const Json&) override {}
  std::filesystem::path app_support_dir() const override { return "/tmp"; }
};

class BlockingMain : public MainContext {
 public:
  void post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    ready_.notify_one();
  }
  void run_one() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !queue_.empty(); });
    // The work is moved out and the lock released before it runs, because work that posts again
    // would otherwise block on the mutex this thread already holds.
    auto work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
};

Reply echo_length(std::vector<ArgValue>& args) {
  return Reply::of_json(std::get<std::string>(args[0]).size());
}

void run_dispatch(benchmark::State& state, RunMode mode) {
  NullApp app;
  BlockingMain main;
  ThreadPool pool(4);
  CommandTable table({{"noop", {arg::string("text")}, mode, echo_length}}, app, main, pool);
  // The page sends the arguments as JSON text; parsing is part of every call.
  std::string body = Json{{"text", std::string(static_cast<std::size_t>(state.range(0)), 'x')}}.dump();
  for (auto _ : state) {
    bool answered = false;
    std::string reply;
    // The callback writes to this iteration's locals by reference, so the loop below has to last
    // until the answer arrives; run_one sleeps while nothing is queued.
    table.invoke(CommandCall{"noop", Json::parse(body), "main", [&](Reply r) {
                               reply = r.value.dump();
                               answered = true;
                             }});
    while (!answered) main.run_one();
    benchmark::DoNotOptimize(reply);
  }
  // Counts the text alone: for 1024 the JSON body is 1035 bytes, since the key, quotes and braces
  // add 11.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_MainThreadCommand(benchmark::State& state) { run_dispatch(state, RunMode::main); }
void BM_PoolCommand(benchmark::State& state) { run_dispatch(state, RunMode::task_pool); }

BENCHMARK(BM_MainThreadCommand)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_PoolCommand)->Arg(1 << 10)->Arg(1 << 20);

}  // namespace
}  // namespace tiru

BENCHMARK_MAIN();
