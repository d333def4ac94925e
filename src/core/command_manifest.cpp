/*
 * Turns command rows into a JSON array with one entry per row, in row order. Each row's argument
 * specs are split into those the page supplies and those injected on the native side, and the enum
 * values are written as fixed words.
 */
#include "core/command_manifest.h"

namespace tiru {
namespace {

// A decoded record is the one kind that reports a name carried by its spec; the others map to a
// constant.
std::string kind_name(const ArgSpec& spec) {
  switch (spec.kind) {
    case ArgKind::string: return "string";
    case ArgKind::boolean: return "boolean";
    case ArgKind::u32: return "u32";
    case ArgKind::u64: return "u64";
    case ArgKind::size: return "size";
    case ArgKind::string_list: return "strings";
    case ArgKind::bytes: return "bytes";
    case ArgKind::json: return "json";
    case ArgKind::opt_string: return "opt_string";
    case ArgKind::opt_boolean: return "opt_boolean";
    case ArgKind::opt_u32: return "opt_u32";
    case ArgKind::opt_size: return "opt_size";
    case ArgKind::decoded: return spec.decoded_name;
    case ArgKind::channel: return "channel";
    case ArgKind::injected_app: return "app";
    case ArgKind::injected_window: return "window";
    case ArgKind::injected_state: return "state";
    case ArgKind::injected_call_args: return "call_args";
  }
  return "?";
}

// Decides which list a spec lands in. A new injected kind must be added here as well, or the
// manifest would present it as an argument the page has to send.
bool injected(ArgKind kind) {
  return kind == ArgKind::injected_app || kind == ArgKind::injected_window || kind == ArgKind::injected_state ||
         kind == ArgKind::injected_call_args;
}

const char* mode_name(RunMode mode) { return mode == RunMode::main ? "main" : "pool"; }

const char* reply_name(ReplyForm reply) {
  switch (reply) {
    case ReplyForm::json: return "json";
    case ReplyForm::null: return "null";
    case ReplyForm::raw: return "raw";
    case ReplyForm::json_bytes: return "json_bytes";
  }
  return "?";
}

}  // namespace

Json command_manifest(const std::vector<CommandRow>& rows) {
  Json out = Json::array();
  for (const auto& row : rows) {
    Json args = Json::array();
    Json injections = Json::array();
    for (const auto& spec : row.args) {
      // Each list keeps its own order, but the position of one relative to the other is lost: app,
      // string, window becomes one argument plus the injections "app" and "window".
      if (injected(spec.kind)) injections.push_back(kind_name(spec));
      else args.push_back(Json{{"key", spec.key}, {"kind", kind_name(spec)}});
    }
    out.push_back(Json{{"name", row.name},
                       {"args", std::move(args)},
                       {"injected", std::move(injections)},
                       {"mode", mode_name(row.mode)},
                       {"reply", reply_name(row.reply)},
                       {"callers", row.callers == Callers::every_window ? "every window" : "granted windows"}});
  }
  return out;
}

}  // namespace tiru
