#pragma once
#include <string>

namespace tiru {

// 32 random bytes from the system's generator as 64 lower-case hex digits.
std::string random_token();

}  // namespace tiru
