/*
 * Routes a call by name to its row and hands the reply to the call's resolver. A call is first
 * looked up and possibly refused, then takes one of three routes: a deferred handler, a direct
 * handler on the main context, or a pool task that posts its reply back to the main context.
 * Arguments are decoded where the handler runs, so a pool row decodes on the pool. What a handler
 * throws is turned into a reply by one shared helper.
 */
#include "core/command_table.h"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <utility>

namespace tiru {

std::string framework_command_name(std::string_view plugin, std::string_view command) {
  return fmt::format("plugin:{}|{}", plugin, command);
}

bool is_framework_command(std::string_view name) { return name.starts_with("plugin:"); }

CommandTable::CommandTable(std::vector<CommandRow> rows, AppHandle& app, MainContext& main, ThreadPool& pool,
                           Grants grants)
    : rows_(std::move(rows)), app_(app), main_(main), pool_(pool), grants_(std::move(grants)) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const CommandRow& row = rows_[i];
    if (!index_.emplace(row.name, i).second) throw std::logic_error("command registered twice: " + row.name);
    // Compares two booleans, so a mismatch in either direction throws: a "plugin:" name open to
    // every window, or another name limited to granted ones.
    if ((row.callers == Callers::granted_windows) != is_framework_command(row.name))
      throw std::logic_error("only framework commands, and all of them, are granted per window: " + row.name);
  }
}

const CommandRow* CommandTable::find(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? nullptr : &rows_[it->second];
}

// Refused before any argument is decoded. A framework name without a row is refused as the
// framework refuses it: not allowed unless granted, and then not built yet.
std::optional<CommandError> CommandTable::refusal(const CommandRow* row, const CommandCall& call) const {
  const bool framework = is_framework_command(call.name);
  if (framework && !std::holds_alternative<Json>(call.payload)) return CommandError::json_only(call.name);
  // Without a grants function nothing is granted. As a lambda it is asked only where the answer
  // matters, after the payload check.
  auto granted = [&] { return grants_ && grants_(call.name, call.window); };
  if (!row) {
    if (!framework) return CommandError::not_found(call.name);
    return granted() ? CommandError::not_available(call.name) : CommandError::not_allowed(call.name, call.window);
  }
  if (row->callers == Callers::granted_windows && !granted()) return CommandError::not_allowed(call.name, call.window);
  return std::nullopt;
}

std::expected<std::vector<ArgValue>, CommandError> CommandTable::decode_args(const CommandRow& row,
                                                                             const CommandCall& call) {
  CallSource source{row.name, call.payload, &app_, call.window};
  std::vector<ArgValue> args;
  args.reserve(row.args.size());
  for (const auto& spec : row.args) {
    auto value = decode_arg(spec, source);
    if (!value) return std::unexpected(std::move(value.error()));
    // Position i must hold the value for parameter i, because the bound function picks its
    // arguments by index.
    args.push_back(std::move(*value));
  }
  return args;
}

Reply CommandTable::run_row(const CommandRow& row, const CommandCall& call) {
  auto args = decode_args(row, call);
  if (!args) return Reply::of_error(std::move(args.error()));
  return row.run(*args);
}

namespace {
// The one catch block of the boundary: whatever a command throws becomes its error (or its fallback).
template <typename Work>
Reply caught(const CommandRow& row, Work&& work, bool use_fallback) {
  auto failure = [&](const char* what) {
    // The fallback replaces only exceptions; a decoding error or an error the command returns
    // comes back through work() unchanged.
    return use_fallback && row.fallback ? *row.fallback : Reply::of_error(CommandError::failed(row.name, what));
  };
  try {
    return work();
  } catch (const std::exception& e) {
    return failure(e.what());
  } catch (...) {
    return failure("unknown error");
  }
}
}  // namespace

void CommandTable::invoke(CommandCall call) {
  const CommandRow* row = find(call.name);
  if (auto refused = refusal(row, call)) return call.resolve(Reply::of_error(std::move(*refused)));

  // Must be tested before the direct route, since rows built to answer later carry an empty `run`.
  if (row->mode == RunMode::main && row->run_later) return run_later(*row, call);
  if (row->mode == RunMode::main) {
    Reply reply = caught(*row, [&] { return run_row(*row, call); }, false);
    return call.resolve(std::move(reply));
  }

  // Shared because the pool task and the posted answer both need the call after invoke has
  // returned. The task also keeps `this` and a pointer into rows_, so the table must outlive it.
  auto owned = std::make_shared<CommandCall>(std::move(call));
  pool_.submit([this, row, owned] {
    Reply reply = caught(*row, [&] { return run_row(*row, *owned); }, true);
    main_.post([owned, reply = std::move(reply)]() mutable { owned->resolve(std::move(reply)); });
  });
}

void CommandTable::run_later(const CommandRow& row, const CommandCall& call) {
  // The first answer wins: a command that fails after handing its resolver on cannot answer twice.
  Resolver resolve = [answered = std::make_shared<bool>(false), target = call.resolve](Reply reply) {
    // The flag is set before the target is called, and copies of the resolver share it, so later
    // or nested answers are dropped. It is a plain bool, which relies on answers arriving on the
    // main context.
    if (!std::exchange(*answered, true)) target(std::move(reply));
  };
  auto args = decode_args(row, call);
  if (!args) return resolve(Reply::of_error(std::move(args.error())));
  // The null reply only marks that nothing was thrown and is discarded; the real answer comes
  // through the resolver.
  Reply failure = caught(row, [&] {
    row.run_later(*args, resolve);
    return Reply::of_json(nullptr);
  }, false);
  if (failure.is_error()) resolve(std::move(failure));
}

}  // namespace tiru
