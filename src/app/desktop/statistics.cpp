/*
 * Validates the statistics endpoint and each event body, then posts the body with libsoup.
 * send_telemetry checks the body, looks up the endpoint and blocks in post_statistics until an
 * answer, an error or a cancel. Sends started through it share one GCancellable guarded by
 * sends_mutex, which cancel_statistics_sends triggers and discards.
 */
#include "app/desktop/statistics.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <mutex>
#include <string>

#include "app/desktop/gobject_ptr.h"

namespace tiru {
namespace {

struct UriParts {
  std::string scheme;
  std::string host;
  int port = -1;
};

std::optional<UriParts> parse_uri(const std::string& text) {
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  // The host may be null and becomes empty text; a URL without a port gives -1. The strings are
  // copied because the GUri is released next.
  UriParts parts{g_uri_get_scheme(uri), g_uri_get_host(uri) ? g_uri_get_host(uri) : "", g_uri_get_port(uri)};
  g_uri_unref(uri);
  return parts;
}

std::mutex sends_mutex;
GCancellable* sends_cancel = nullptr;  // shared by the sends on their way; replaced once cancelled

// Hands out a reference of its own, so the object outlives cancel_statistics_sends dropping the
// shared one while a send still uses it.
GObjectPtr<GCancellable> current_sends_cancel() {
  std::lock_guard lock(sends_mutex);
  if (!sends_cancel) sends_cancel = g_cancellable_new();
  return GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(sends_cancel)));
}

}  // namespace

void cancel_statistics_sends() {
  std::lock_guard lock(sends_mutex);
  if (!sends_cancel) return;
  g_cancellable_cancel(sends_cancel);
  g_object_unref(sends_cancel);
  // A cancelled GCancellable stays cancelled; clearing the pointer gives the next send a fresh
  // one.
  sends_cancel = nullptr;
}

std::expected<std::optional<std::string>, std::string> statistics_endpoint_setting(const Json& telemetry) {
  const char* wrong = "telemetry: \"endpoint\" must be null or an https URL";
  if (telemetry.is_null()) return std::nullopt;
  if (!telemetry.is_object()) return std::unexpected("telemetry: must be an object");
  auto endpoint = telemetry.find("endpoint");
  if (endpoint == telemetry.end() || endpoint->is_null()) return std::nullopt;
  if (!endpoint->is_string()) return std::unexpected(wrong);
  std::string url = endpoint->get<std::string>();
  auto parts = parse_uri(url);
  if (!parts || parts->scheme != "https" || parts->host.empty()) return std::unexpected(wrong);
  return url;
}

std::optional<std::string> loopback_statistics_endpoint(const char* value) {
  if (!value) return std::nullopt;
  std::string url(value);
  auto parts = parse_uri(url);
  if (!parts || parts->scheme != "http" || parts->host != "127.0.0.1" || parts->port <= 0) return std::nullopt;
  return url;
}

std::expected<void, std::string> check_statistics_body(std::string_view body) {
  // Size comes first, so an oversized body is not parsed; 16384 bytes pass, 16385 do not.
  if (body.size() > kStatisticsBodyLimit) return std::unexpected("statistics body is larger than 16 KiB");
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::unexpected("statistics body is not a JSON object");
  return {};
}

std::expected<void, std::string> post_statistics(const std::string& url, std::string_view body,
                                                 std::chrono::seconds timeout, GCancellable* cancel) {
  GObjectPtr<SoupSession> session(soup_session_new_with_options("timeout", static_cast<guint>(timeout.count()),
                                                                "idle-timeout", 1u, nullptr));
  GObjectPtr<SoupMessage> message(soup_message_new("POST", url.c_str()));
  if (!message) return std::unexpected("statistics endpoint is not a valid URL");
  // A redirect therefore comes back as its own 3xx status and is reported below as a failure.
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  soup_message_set_request_body_from_bytes(message.get(), "application/json", bytes);
  // The message holds its own reference to the bytes, so this one can go before the send.
  g_bytes_unref(bytes);
  GError* error = nullptr;
  // Blocks the calling thread; cancelling from another thread ends it with an error.
  GBytes* answer = soup_session_send_and_read(session.get(), message.get(), cancel, &error);
  if (answer) g_bytes_unref(answer);
  if (error) {
    std::string text = error->message;
    g_error_free(error);
    return std::unexpected(text);
  }
  const guint status = soup_message_get_status(message.get());
  if (!SOUP_STATUS_IS_SUCCESSFUL(status)) return std::unexpected("statistics endpoint answered " + std::to_string(status));
  return {};
}

bool telemetry_configured(AppHandle& app) { return app.statistics_endpoint().has_value(); }

std::expected<void, std::string> send_telemetry(AppHandle& app, const std::string& body) {
  // Checked before the endpoint, so a bad body is reported as such even when no endpoint is
  // configured.
  if (auto checked = check_statistics_body(body); !checked) return checked;
  auto endpoint = app.statistics_endpoint();
  if (!endpoint) return std::unexpected("statistics-not-configured");
  // The temporary pointer lives until the full expression ends, which keeps the cancellable alive
  // throughout the send.
  return post_statistics(*endpoint, body, kStatisticsTimeout, current_sends_cancel().get());
}

}  // namespace tiru
