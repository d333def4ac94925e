/*
 * Reads what a request path names and decides whether its caller may proceed. Command calls are
 * judged by view, origin and token in that order, and the first failure gives the reason; media
 * requests carry their secret inside the path instead.
 */
#include "app/bridge/ipc_request.h"

#include "app/bridge/asset_scope.h"
#include "app/bridge/percent_decoding.h"

namespace tiru {

std::optional<std::string> ipc_command_from_path(std::string_view path) {
  if (!path.starts_with(kIpcPathPrefix)) return std::nullopt;
  auto name = percent_decode(path.substr(kIpcPathPrefix.size()));
  if (name.empty()) return std::nullopt;
  return name;
}

bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered without an early exit, so the time taken does not show where they
  // lie.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::optional<std::string> ipc_refusal(const IpcCaller& caller) {
  if (!caller.view_is_ours) return "call refused: not from a window of this program";
  // WebKit leaves Origin out of same-origin requests; every cross-origin or opaque-origin
  // request carries one.
  if (caller.origin && *caller.origin != kPageOrigin) return "call refused: not from the program's own origin";
  // An empty expected token is refused first, since an empty header would equal it.
  if (caller.expected_token.empty() || !caller.token || !same_secret(*caller.token, caller.expected_token))
    return "call refused: not from the top frame of a window of this program";
  return std::nullopt;
}

std::optional<std::string> media_request_path(std::string_view path, std::string_view secret) {
  if (!path.starts_with('/') || secret.empty()) return std::nullopt;
  path.remove_prefix(1);
  auto slash = path.find('/');
  if (slash == std::string_view::npos || !same_secret(path.substr(0, slash), secret)) return std::nullopt;
  // The slash stays on, because the callee removes one: "/<secret>/%2Fa.png" passes "/%2Fa.png"
  // and yields "/a.png".
  return asset_path_from_url_path(path.substr(slash));
}

}  // namespace tiru
