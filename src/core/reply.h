#pragma once
#include <string>
#include <utility>

#include "core/bytes.h"
#include "core/command_error.h"
#include "core/json.h"

namespace tiru {

// The one answer of a command call: a JSON value, raw bytes or an error.
struct Reply {
  enum class Kind { json, raw, error };
  Kind kind = Kind::json;
  Json value;
  Bytes bytes;
  std::string error;  // the CommandError's text, as the page receives it
  // A JSON reply already written out (large ones skip the value tree); `value` is then null.
  std::string json_text;

  static Reply of_json(Json v) { return Reply{Kind::json, std::move(v), {}, {}, {}}; }
  static Reply of_json_text(std::string text) { return Reply{Kind::json, nullptr, {}, {}, std::move(text)}; }
  static Reply of_raw(Bytes b) { return Reply{Kind::raw, nullptr, std::move(b), {}, {}}; }
  static Reply of_error(CommandError e) { return Reply{Kind::error, nullptr, {}, std::move(e.text), {}}; }
  bool is_error() const { return kind == Kind::error; }
  bool is_written() const { return kind == Kind::json && !json_text.empty(); }
};

}  // namespace tiru
