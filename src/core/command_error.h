#pragma once
#include <string>
#include <string_view>

namespace tiru {

// Why a call failed at the command boundary. Every refusal and failure that the dispatcher
// makes is built here; `text` is exactly what the page receives as the call's error.
struct CommandError {
  std::string text;

  // The command's own answer (a system error text, "decode-failed", ...), passed on unchanged.
  static CommandError of_command(std::string text) { return {std::move(text)}; }
  static CommandError not_found(std::string_view command);
  // A framework command that the calling window may not call, or that no window may.
  static CommandError not_allowed(std::string_view command, std::string_view window);
  // A framework command called with a raw body.
  static CommandError json_only(std::string_view command);
  static CommandError invalid_args(std::string_view command, std::string_view key, std::string_view reason);
  static CommandError state_not_managed(std::string_view command, std::string_view key);
  static CommandError not_available(std::string_view command);
  // The command threw: a fault, never an answer that ordinary input should reach.
  static CommandError failed(std::string_view command, std::string_view what);
};

}  // namespace tiru
