#include "core/command_table.h"

#include <fmt/format.h>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tiru {

std::string command_not_found(std::string_view name) { return fmt::format("Command {} not found", name); }

CommandTable::CommandTable(std::vector<CommandRow> rows, AppHandle& app, MainContext& main, ThreadPool& pool)
    : rows_(std::move(rows)), app_(app), main_(main), pool_(pool) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!index_.emplace(rows_[i].name, i).second)
      throw std::logic_error("command registered twice: " + rows_[i].name);
  }
}

const CommandRow* CommandTable::find(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? nullptr : &rows_[it->second];
}

std::expected<std::vector<ArgValue>, std::string> CommandTable::decode_args(const CommandRow& row,
                                                                            const CommandCall& call) {
  CallSource source{row.name, call.payload, &app_, call.window};
  std::vector<ArgValue> args;
  args.reserve(row.args.size());
  for (const auto& spec : row.args) {
    auto value = decode_arg(spec, source);
    if (!value) return std::unexpected(std::move(value.error()));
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
std::string failure_text(const std::string& name, const char* what) {
  return fmt::format("command {} failed: {}", name, what);
}
}  // namespace

bool CommandTable::invoke(CommandCall call) {
  const CommandRow* row = find(call.name);
  if (!row) return false;

  if (row->mode == RunMode::main && row->run_later) {
    run_later(*row, call);
    return true;
  }
  if (row->mode == RunMode::main) {
    Reply reply;
    try {
      reply = run_row(*row, call);
    } catch (const std::exception& e) {
      reply = Reply::of_error(failure_text(row->name, e.what()));
    } catch (...) {
      reply = Reply::of_error(failure_text(row->name, "unknown error"));
    }
    call.resolve(std::move(reply));
    return true;
  }

  auto owned = std::make_shared<CommandCall>(std::move(call));
  pool_.submit([this, row, owned] {
    Reply reply;
    try {
      reply = run_row(*row, *owned);
    } catch (const std::exception& e) {
      reply = row->fallback ? *row->fallback : Reply::of_error(failure_text(row->name, e.what()));
    } catch (...) {
      reply = row->fallback ? *row->fallback : Reply::of_error(failure_text(row->name, "unknown error"));
    }
    main_.post([owned, reply = std::move(reply)]() mutable { owned->resolve(std::move(reply)); });
  });
  return true;
}

void CommandTable::run_later(const CommandRow& row, const CommandCall& call) {
  // The first answer wins: a command that fails after handing its resolver on cannot answer twice.
  Resolver resolve = [answered = std::make_shared<bool>(false), target = call.resolve](Reply reply) {
    if (!std::exchange(*answered, true)) target(std::move(reply));
  };
  auto args = decode_args(row, call);
  if (!args) return resolve(Reply::of_error(std::move(args.error())));
  try {
    row.run_later(*args, resolve);
  } catch (const std::exception& e) {
    resolve(Reply::of_error(failure_text(row.name, e.what())));
  } catch (...) {
    resolve(Reply::of_error(failure_text(row.name, "unknown error")));
  }
}

}  // namespace tiru
