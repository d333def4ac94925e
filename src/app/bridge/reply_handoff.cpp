/*
 * Parks large replies under random names until fetched, and builds and parses the paths that carry
 * those names. Both map operations hold the mutex, since they run on different threads.
 */
#include "app/bridge/reply_handoff.h"

#include "app/bridge/ipc_request.h"
#include "app/bridge/random_token.h"

namespace tiru {
namespace {

constexpr std::string_view kReplySegment = "/reply/";

}  // namespace

std::string ReplyHandoff::hold(HeldReply reply, Clock::time_point now) {
  std::string name = random_token();
  std::lock_guard lock(mutex_);
  // Expired entries are swept here, so no timer is needed; one that is exactly 60 seconds old
  // already counts as expired.
  std::erase_if(waiting_, [&](const auto& entry) { return now - entry.second.since >= kHandoffLifetime; });
  waiting_[name] = {std::make_shared<const HeldReply>(std::move(reply)), now};
  return name;
}

std::shared_ptr<const HeldReply> ReplyHandoff::take(std::string_view name, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = waiting_.find(name);
  if (it == waiting_.end()) return nullptr;
  // Removed before its age is checked, so a late fetch uses the name up too.
  auto waiting = std::move(it->second);
  waiting_.erase(it);
  return now - waiting.since < kHandoffLifetime ? waiting.reply : nullptr;
}

std::string handoff_path(std::string_view secret, std::string_view name) {
  return "/" + std::string(secret) + std::string(kReplySegment) + std::string(name);
}

std::optional<std::string> handoff_name_from_path(std::string_view path, std::string_view secret) {
  // An empty secret would match every path as a prefix, so it is refused.
  if (!path.starts_with('/') || secret.empty()) return std::nullopt;
  path.remove_prefix(1);
  if (path.size() < secret.size() || !same_secret(path.substr(0, secret.size()), secret)) return std::nullopt;
  path.remove_prefix(secret.size());
  if (!path.starts_with(kReplySegment)) return std::nullopt;
  path.remove_prefix(kReplySegment.size());
  if (path.empty() || path.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

}  // namespace tiru
