#pragma once
#include <expected>
#include <string>
#include <variant>

#include "core/arg_spec.h"
#include "core/command_error.h"
#include "core/json.h"

namespace tiru {

// What the page sent: a JSON object of arguments, or a raw body.
using Payload = std::variant<Json, Bytes>;

struct CallSource {
  const std::string& command;
  const Payload& payload;
  AppHandle* app;
  const std::string& window;
};

// Decodes one argument; the error is what the call is refused with.
std::expected<ArgValue, CommandError> decode_arg(const ArgSpec& spec, const CallSource& call);

}  // namespace tiru
