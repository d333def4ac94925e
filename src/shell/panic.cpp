/*
 * Writes and flushes the message, then exits without running destructors or exit handlers.
 */
#include "shell/panic.h"

#include <cstdio>
#include <cstdlib>

namespace tiru {

void end_with_panic(const std::string& message) {
  std::fprintf(stderr, "[tiru] %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace tiru
