#include "app/desktop/host_facts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fake_native_windows.h"
#include "support/command_harness.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using testing::FakeNativeWindows;
using testing::TempDir;

// Sets or clears an environment variable for one test, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HostFacts, ConstantsOfThisBuild) {
  CommandHarness h;
#if defined(__x86_64__)
  EXPECT_EQ(h.call("host_arch")->value, "x86_64");
#endif
  EXPECT_EQ(h.call("host_telemetry_platform")->value, "linux");
  EXPECT_EQ(h.call("has_native_chrome")->value, true);
}

TEST(HostFacts, TheMarkerInTheHomeFolderMarksAnInternalDevice) {
  TempDir home;
  TempDir profile;
  const fs::path marker = home.path() / ".tiru-internal";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* home;
    const char* profile;
    bool internal;
  };
  const Case cases[] = {
      {"no marker", [] {}, home.path().c_str(), nullptr, false},
      {"a file", [&] { std::ofstream(marker) << ""; }, home.path().c_str(), nullptr, true},
      {"a folder", [&] { fs::create_directory(marker); }, home.path().c_str(), nullptr, true},
      {"a link to a missing target", [&] { fs::create_symlink(home.path() / "gone", marker); }, home.path().c_str(),
       nullptr, false},
      {"HOME unset, USERPROFILE has it", [&] { std::ofstream(profile.path() / ".tiru-internal") << ""; }, nullptr,
       profile.path().c_str(), true},
      {"an empty HOME names no folder", [] {}, "", profile.path().c_str(), true},
      {"neither set", [] {}, nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(marker, ignored);
    c.arrange();
    ScopedEnv home_env("HOME", c.home);
    ScopedEnv profile_env("USERPROFILE", c.profile);
    CommandHarness h;
    EXPECT_EQ(h.call("is_internal_device")->value, c.internal);
  }
  EXPECT_TRUE(fs::exists(profile.path() / ".tiru-internal"));  // looked at, never removed
}

TEST(HostFacts, TitlebarThemeGoesToTheCallingWindow) {
  FakeNativeWindows windows;
  ScopedNativeWindows installed(windows);
  CommandHarness h;
  EXPECT_EQ(h.call("set_titlebar_theme", Json{{"dark", true}}, "agent")->value, nullptr);
  EXPECT_EQ(h.call("set_titlebar_theme", Json{{"dark", false}})->value, nullptr);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"dark on agent", "dark off main"}));
}

}  // namespace
}  // namespace tiru
