#pragma once
// The program's windows as plain data: what the window commands and rules asked of them.
#include <set>
#include <string>
#include <vector>

#include "app/windows/native_windows.h"

namespace tiru::testing {

class FakeNativeWindows final : public NativeWindows {
 public:
  bool exists(std::string_view label) const override { return open.contains(std::string(label)); }
  Outcome request_close(std::string_view label) override {
    calls.push_back("close " + std::string(label));
    return close_outcome;
  }
  Outcome bring_forward(std::string_view label) override {
    calls.push_back("forward " + std::string(label));
    return {};
  }
  Outcome create(const WindowConfig& config) override {
    calls.push_back("create " + config.label);
    created.push_back(config);
    open.insert(config.label);
    return {};
  }
  void prefer_dark_theme(std::string_view label, bool dark) override {
    calls.push_back(std::string("dark ") + (dark ? "on " : "off ") + std::string(label));
  }
  void show_save_panel(const std::string& default_name, const std::optional<std::string>& dir,
                       std::function<void(SavePanelOutcome)> answer) override {
    calls.push_back("save panel [" + default_name + "] in [" + dir.value_or("(none)") + "]");
    answer(save_answer);
  }
  bool drop_uri_list(std::string_view label, std::string_view uri_list, double x, double y) override {
    calls.push_back("drop on " + std::string(label) + " at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                    std::string(uri_list));
    return true;
  }
  Outcome run_on_main(std::function<Outcome(NativeWindows&)> job) override {
    calls.push_back("on main");
    return job(*this);
  }

  std::set<std::string> open;
  std::vector<std::string> calls;
  std::vector<WindowConfig> created;
  Outcome close_outcome;
  SavePanelOutcome save_answer = std::nullopt;
};

}  // namespace tiru::testing
