// Rows that must not compile: CMake compiles this file once per case and expects the
// row builder's own complaint, so that a wrong row fails the build instead of a user's call.
#include "core/command_binding.h"

namespace tiru {

std::string echo(const std::string& text, std::uint32_t times) { return std::string(times, text.at(0)); }

#if defined(SPEC_OF_ANOTHER_TYPE)
CommandRow row = command("echo", RunMode::main, echo, arg::u32("text"), arg::u32("times"));
#elif defined(SPEC_MISSING)
CommandRow row = command("echo", RunMode::main, echo, arg::string("text"));
#elif defined(OPTIONAL_FOR_REQUIRED)
CommandRow row = command("echo", RunMode::main, echo, arg::opt_string("text"), arg::u32("times"));
#else
CommandRow row = command("echo", RunMode::main, echo, arg::string("text"), arg::u32("times"));
#endif

}  // namespace tiru
