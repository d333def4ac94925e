#pragma once
#include <string>

namespace tiru {

// Ends the program the way a panic during start-up does: one line on standard error,
// exit code 101.
[[noreturn]] void end_with_panic(const std::string& message);

}  // namespace tiru
