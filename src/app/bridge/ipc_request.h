#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tiru {

// The page's own origin; IPC calls and fetches to our other schemes come from it.
inline constexpr std::string_view kPageOrigin = "tiru://localhost";
// Where the page posts a command call: kIpcPathPrefix + the percent-encoded name.
inline constexpr std::string_view kIpcPathPrefix = "/__ipc/";
// The request header that carries the per-view token.
inline constexpr std::string_view kTokenHeader = "X-Tiru-Token";

// The command name of an IPC request path; none for any other path.
std::optional<std::string> ipc_command_from_path(std::string_view path);

// What the native side knows about one IPC request.
struct IpcCaller {
  bool view_is_ours = false;
  std::optional<std::string> origin;  // the Origin header, when present
  std::optional<std::string> token;   // the token header, when present
  std::string_view expected_token;    // the token injected into that view's top frame
};

// Why a call must be refused before its command runs; none when it may run.
std::optional<std::string> ipc_refusal(const IpcCaller& caller);

// Equal contents, compared in time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

// The local path that a media-server request path names ("/<secret>/<encoded path>");
// none when the secret is missing or wrong.
std::optional<std::string> media_request_path(std::string_view path, std::string_view secret);

}  // namespace tiru
