/*
 * Formats the error texts for calls that are refused or fail, one fixed pattern per factory, and
 * returns each as a CommandError by value.
 */
#include "core/command_error.h"

#include <fmt/format.h>

namespace tiru {

CommandError CommandError::not_found(std::string_view command) {
  return {fmt::format("Command {} not found", command)};
}

CommandError CommandError::not_allowed(std::string_view command, std::string_view window) {
  return {fmt::format("{} not allowed for window {}", command, window)};
}

CommandError CommandError::json_only(std::string_view command) {
  return {fmt::format("{} takes JSON arguments", command)};
}

// The text puts the key before the command, the reverse of the parameter order. All three
// parameters are string views, so swapped arguments would still compile and only the message would
// be wrong.
CommandError CommandError::invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  return {fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason)};
}

CommandError CommandError::state_not_managed(std::string_view command, std::string_view key) {
  return {fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command", key,
      command)};
}

CommandError CommandError::not_available(std::string_view command) {
  return {fmt::format("command {} is not available yet", command)};
}

CommandError CommandError::failed(std::string_view command, std::string_view what) {
  return {fmt::format("command {} failed: {}", command, what)};
}

}  // namespace tiru
