#pragma once
#include <stdexcept>
#include <string>

#include "core/json.h"

namespace tiru {

// A required text argument of a plugin call; a missing one fails the call (the plugin table turns
// the exception into the call's error).
inline std::string text_arg(const Json& args, const char* key) {
  if (!args.is_object() || !args.contains(key) || !args.at(key).is_string())
    throw std::invalid_argument(std::string("missing text argument ") + key);
  return args.at(key).get<std::string>();
}

}  // namespace tiru
