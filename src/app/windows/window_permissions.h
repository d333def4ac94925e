#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tiru {

// Which window may call which built-in framework command ("plugin:<plugin>|<command>").
// The program's own commands need no entry: both windows may call all of them.
class WindowPermissions {
 public:
  void grant(const std::string& command, const std::string& window);
  bool allows(std::string_view command, std::string_view window) const;
  std::size_t size() const { return grants_.size(); }

 private:
  std::map<std::string, std::set<std::string>, std::less<>> grants_;
};

}  // namespace tiru
