/*
 * Keeps one process-wide pointer to the current NativeWindows and lets a scope swap it. Until a
 * replacement is installed, it points to an implementation that knows no windows and answers
 * requests with an error.
 */
#include "app/windows/native_windows.h"

#include <atomic>

namespace tiru {
namespace {

constexpr const char* kNoWindows = "this process shows no windows";

// A process without a window system (the headless tools and tests).
class NoWindows final : public NativeWindows {
 public:
  bool exists(std::string_view) const override { return false; }
  Outcome request_close(std::string_view) override { return std::unexpected(kNoWindows); }
  Outcome bring_forward(std::string_view) override { return std::unexpected(kNoWindows); }
  Outcome create(const WindowConfig&) override { return std::unexpected(kNoWindows); }
  void prefer_dark_theme(std::string_view, bool) override {}
  void show_save_panel(const std::string&, const std::optional<std::string>&,
                       std::function<void(SavePanelOutcome)> answer) override {
    // Answers before returning, so the callback still runs once.
    answer(std::unexpected(kNoWindows));
  }
  bool drop_uri_list(std::string_view, std::string_view, double, double) override { return false; }
  // The job runs at once on the caller's own thread.
  Outcome run_on_main(std::function<Outcome(NativeWindows&)> job) override { return job(*this); }
};

// `none` comes first because `instance` takes its address; as function statics, both are ready at
// the first call.
std::atomic<NativeWindows*>& current() {
  static NoWindows none;
  static std::atomic<NativeWindows*> instance{&none};
  return instance;
}

}  // namespace

NativeWindows& native_windows() { return *current().load(std::memory_order_acquire); }

// Only the address is kept, so `replacement` must outlive the scope. Nested scopes must end in
// reverse order, since each destructor puts back the pointer it found.
ScopedNativeWindows::ScopedNativeWindows(NativeWindows& replacement) : previous_(current().exchange(&replacement)) {}
ScopedNativeWindows::~ScopedNativeWindows() { current().store(previous_); }

}  // namespace tiru
