#pragma once
#include <string>
#include <vector>

namespace tiru {

// Replaces this process by a fresh start of `program` with the same arguments. Returns only when
// that fails, after one line on standard error.
void restart_program(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace tiru
