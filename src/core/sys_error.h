#pragma once
#include <string>

namespace tiru {

// The system's description of an error number, as "{} (os error {})".
std::string system_error_text(int error_number);

}  // namespace tiru
