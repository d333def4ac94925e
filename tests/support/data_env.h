#pragma once
// Points the data folder somewhere for one test: sets TIRU_HOME, HOME and USERPROFILE and restores them after.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tiru::testing {

// Sets the three variables that locate the data folder for one test and restores them afterwards.
class DataEnv {
 public:
  DataEnv(std::optional<std::string> tiru_home, std::optional<std::string> home, std::optional<std::string> profile) {
    set("TIRU_HOME", tiru_home);
    set("HOME", home);
    set("USERPROFILE", profile);
  }
  ~DataEnv() {
    for (const auto& [name, value] : saved_) apply(name.c_str(), value);
  }

 private:
  static void apply(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  void set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    apply(name, value);
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tiru::testing
