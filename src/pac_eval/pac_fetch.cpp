/*
 * Loads a script's bytes, picking the transport by the address's scheme: libsoup for the web, GIO
 * for local files. Both paths end in the same capped reader, and every failure becomes an empty
 * result without a reason.
 */
#include "pac_eval/pac_fetch.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <memory>

#include "app/desktop/gobject_ptr.h"

namespace tiru::pac_eval {
namespace {

// Too much data gives none, never a cut-off script. Exactly max_bytes is accepted; at most one
// buffer beyond the cap is held before giving up.
std::optional<std::string> read_capped(GInputStream* in, std::size_t max_bytes) {
  std::string bytes;
  char buffer[16384];
  for (;;) {
    gssize got = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > max_bytes) return std::nullopt;
  }
}

std::optional<std::string> fetch_http(const std::string& url, std::size_t max_bytes) {
  GObjectPtr<SoupSession> session(soup_session_new());
  // Without this the session would use the system's proxy settings, which may themselves depend on
  // the script being fetched.
  soup_session_set_proxy_resolver(session.get(), nullptr);
  GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
  if (!message) return std::nullopt;
  GObjectPtr<GInputStream> in(soup_session_send(session.get(), message.get(), nullptr, nullptr));
  // A reply such as 404 also comes with a readable body, so a stream alone does not mean success.
  if (!in || !SOUP_STATUS_IS_SUCCESSFUL(soup_message_get_status(message.get()))) return std::nullopt;
  return read_capped(in.get(), max_bytes);
}

std::optional<std::string> fetch_file(const std::string& url, std::size_t max_bytes) {
  GObjectPtr<GFile> file(g_file_new_for_uri(url.c_str()));
  GObjectPtr<GFileInputStream> in(g_file_read(file.get(), nullptr, nullptr));
  if (!in) return std::nullopt;
  return read_capped(G_INPUT_STREAM(in.get()), max_bytes);
}

}  // namespace

std::optional<std::string> fetch_script(const std::string& url, std::size_t max_bytes) {
  const char* scheme = g_uri_peek_scheme(url.c_str());
  if (!scheme) return std::nullopt;
  std::string name(scheme);
  if (name == "http" || name == "https") return fetch_http(url, max_bytes);
  if (name == "file") return fetch_file(url, max_bytes);
  return std::nullopt;
}

}  // namespace tiru::pac_eval
