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
#include "core/main_context.h"
#include "core/reply.h"
#include "core/thread_pool.h"

namespace tiru {

enum class RunMode { main, task, task_pool };
enum class ReplyForm { json, null, raw, json_bytes };

using Handler = std::function<Reply(std::vector<ArgValue>& args)>;
// Answers a call; called once, on the main context.
using Resolver = std::function<void(Reply)>;
// A main-thread command that answers after its call has returned (from a dialog's response).
using DeferredHandler = std::function<void(std::vector<ArgValue>& args, Resolver resolve)>;

struct CommandRow {
  std::string name;
  std::vector<ArgSpec> args;  // in decoding order
  RunMode mode;
  ReplyForm reply;
  Handler run;
  // Answered instead of an error when background work fails unexpectedly.
  std::optional<Reply> fallback = std::nullopt;
  // Replaces `run` for a main-thread command that answers later.
  DeferredHandler run_later = nullptr;
};

struct CommandCall {
  std::string name;
  Payload payload;
  std::string window;
  // Called exactly once, on the main context.
  Resolver resolve;
};

std::string command_not_found(std::string_view name);

class CommandTable {
 public:
  CommandTable(std::vector<CommandRow> rows, AppHandle& app, MainContext& main, ThreadPool& pool);

  // False when the name is not a command; the caller then answers command_not_found.
  bool invoke(CommandCall call);

  const CommandRow* find(std::string_view name) const;
  const std::vector<CommandRow>& rows() const { return rows_; }

 private:
  std::expected<std::vector<ArgValue>, std::string> decode_args(const CommandRow& row, const CommandCall& call);
  Reply run_row(const CommandRow& row, const CommandCall& call);
  void run_later(const CommandRow& row, const CommandCall& call);

  std::vector<CommandRow> rows_;
  std::unordered_map<std::string, std::size_t> index_;
  AppHandle& app_;
  MainContext& main_;
  ThreadPool& pool_;
};

}  // namespace tiru
