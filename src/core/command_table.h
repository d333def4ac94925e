#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/arg_decoding.h"
#include "core/arg_spec.h"
#include "core/command_error.h"
#include "core/main_context.h"
#include "core/reply.h"
#include "core/thread_pool.h"

namespace tiru {

// "main" runs inside the call on the main context; "task_pool" runs on the worker pool and
// answers through the main context.
enum class RunMode { main, task_pool };
// What a successful call answers; derived from the bound function's return type.
enum class ReplyForm { json, null, raw, json_bytes };
// Which windows may call a row: the program's own commands are open to every window of
// ours; the framework's commands only to the windows the configuration grants them to.
enum class Callers { every_window, granted_windows };

using Handler = std::function<Reply(std::vector<ArgValue>& args)>;
// Answers a call; called once, on the main context.
using Resolver = std::function<void(Reply)>;
// A main-thread command that answers after its call has returned (from a dialog's response).
using DeferredHandler = std::function<void(std::vector<ArgValue>& args, Resolver resolve)>;
// Whether the configuration lets `window` call the framework command `command`.
using Grants = std::function<bool(std::string_view command, std::string_view window)>;

struct CommandRow {
  std::string name;
  std::vector<ArgSpec> args;  // in decoding order
  RunMode mode;
  Handler run;
  // Answered instead of an error when background work fails unexpectedly.
  std::optional<Reply> fallback = std::nullopt;
  // Replaces `run` for a main-thread command that answers later.
  DeferredHandler run_later = nullptr;
  ReplyForm reply = ReplyForm::json;
  Callers callers = Callers::every_window;

  CommandRow falls_back_to(Reply answer) && {
    fallback = std::move(answer);
    return std::move(*this);
  }
};

struct CommandCall {
  std::string name;
  Payload payload;
  std::string window;
  // Called exactly once, on the main context.
  Resolver resolve;
};

// The name under which the framework's own commands are called and granted: "plugin:<plugin>|<command>".
std::string framework_command_name(std::string_view plugin, std::string_view command);
bool is_framework_command(std::string_view name);

class CommandTable {
 public:
  // Throws std::logic_error for a name given twice.
  CommandTable(std::vector<CommandRow> rows, AppHandle& app, MainContext& main, ThreadPool& pool,
               Grants grants = nullptr);

  // Runs the call, or refuses it; answers exactly once through its resolver.
  void invoke(CommandCall call);

  const CommandRow* find(std::string_view name) const;
  const std::vector<CommandRow>& rows() const { return rows_; }

 private:
  std::optional<CommandError> refusal(const CommandRow* row, const CommandCall& call) const;
  std::expected<std::vector<ArgValue>, CommandError> decode_args(const CommandRow& row, const CommandCall& call);
  Reply run_row(const CommandRow& row, const CommandCall& call);
  void run_later(const CommandRow& row, const CommandCall& call);

  std::vector<CommandRow> rows_;
  std::unordered_map<std::string, std::size_t> index_;
  AppHandle& app_;
  MainContext& main_;
  ThreadPool& pool_;
  Grants grants_;
};

}  // namespace tiru
