/*
 * Sends the updater's GET requests with blocking libsoup calls and reads their bodies in chunks.
 * Both fetch_feed and download_package start with send, which returns the session, message and
 * open body stream together. An HTTP error status still counts as an answer there: fetch_feed
 * passes it on to its caller, while download_package accepts 200 alone. Reads run on the calling
 * thread until the body ends, fails or passes its limit.
 */
#include "app/updater/update_http.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <vector>

#include "app/desktop/gobject_ptr.h"
#include "core/sys_io.h"
#include "core/sys_error.h"

namespace tiru::updater {
namespace {

// Takes ownership of the error and frees it, so it must not be used afterwards.
std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// Members are destroyed in reverse order, so the body stream goes before the message and the
// session it came from.
struct Request {
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> body;
};

std::expected<Request, std::string> send(const std::string& url, const Route& route) {
  // A resolver of our own, so that the system's proxy settings never sneak into the direct try.
  GObjectPtr<GProxyResolver> resolver(
      g_simple_proxy_resolver_new(route.proxy ? route.proxy->c_str() : nullptr, nullptr));
  Request request;
  // libsoup applies this timeout to single socket operations, not to the whole transfer, so a long
  // download may go on while data keeps arriving.
  request.session.reset(soup_session_new_with_options("proxy-resolver", resolver.get(), "timeout",
                                                      static_cast<guint>(route.timeout.count()), nullptr));
  request.message.reset(soup_message_new("GET", url.c_str()));
  // soup_message_new returns null when the URL can't be parsed.
  if (!request.message) return std::unexpected("error sending request: not a valid URL: " + url);
  GError* error = nullptr;
  request.body.reset(soup_session_send(request.session.get(), request.message.get(), nullptr, &error));
  if (!request.body) return std::unexpected("error sending request for url (" + url + "): " + take_error(error));
  return request;
}

int status_of(const Request& request) { return static_cast<int>(soup_message_get_status(request.message.get())); }

}  // namespace

std::expected<FeedAnswer, std::string> fetch_feed(const std::string& url, const Route& route, std::size_t limit) {
  auto request = send(url, route);
  if (!request) return std::unexpected(request.error());
  FeedAnswer answer{status_of(*request), {}};
  std::vector<char> buffer(64 * 1024);
  // The loop may overshoot by one buffer: with a 1 MiB limit, a body of exactly 1 MiB is still
  // read on for up to 64 KiB. The cut below then leaves limit + 1 bytes, enough for the caller to
  // see the excess.
  while (answer.body.size() <= limit) {
    GError* error = nullptr;
    gssize got = g_input_stream_read(request->body.get(), buffer.data(), buffer.size(), nullptr, &error);
    if (got < 0) return std::unexpected("error decoding response body: " + take_error(error));
    if (got == 0) break;
    answer.body.append(buffer.data(), static_cast<std::size_t>(got));
  }
  if (answer.body.size() > limit) answer.body.resize(limit + 1);
  return answer;
}

std::expected<void, std::string> download_package(const std::string& url, const Route& route, int fd,
                                                  std::uint64_t limit, const DownloadEvents& events) {
  auto request = send(url, route);
  if (!request) return std::unexpected(request.error());
  if (int status = status_of(*request); status != 200)
    return std::unexpected("the update download answered with status " + std::to_string(status));
  SoupMessageHeaders* headers = soup_message_get_response_headers(request->message.get());
  // Stays empty when the server declares no Content-Length, as with a chunked body; the limit is
  // then enforced only while reading.
  std::optional<std::uint64_t> length;
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH)
    length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
  if (length && *length > limit) return std::unexpected(std::string("the update download's response body is too large"));
  events.started(length);
  std::vector<std::uint8_t> buffer(256 * 1024);
  std::uint64_t received = 0;
  for (;;) {
    GError* error = nullptr;
    gssize got = g_input_stream_read(request->body.get(), buffer.data(), buffer.size(), nullptr, &error);
    if (got < 0) return std::unexpected("error decoding response body: " + take_error(error));
    if (got == 0) break;
    received += static_cast<std::uint64_t>(got);
    // Checked before writing, so `fd` never receives more than `limit` bytes.
    if (received > limit) return std::unexpected(std::string("the update download's response body is too large"));
    if (auto written = write_all(fd, {buffer.data(), static_cast<std::size_t>(got)}); !written)
      return std::unexpected("the update could not be saved: " + system_error_text(written.error()));
    events.progress(static_cast<std::size_t>(got));
  }
  // A stream that ends early can look like a normal end: 900 bytes received of 1000 declared fails
  // here.
  if (length && received != *length) return std::unexpected(std::string("unexpected eof in response body"));
  return {};
}

}  // namespace tiru::updater
