#include "app/links/link_page_fetch.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/desktop/gobject_ptr.h"
#include "app/links/link_address_rule.h"
#include "app/links/link_page_text.h"

namespace tiru::links {
namespace {

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriUnref>;

std::string ascii_lower(const char* text) {
  std::string out(text ? text : "");
  for (char& c : out) c = g_ascii_tolower(c);
  return out;
}

std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// Only http and https, with a host and without user name or password.
std::expected<UriPtr, std::string> checked_uri(UriPtr uri) {
  if (!uri) return std::unexpected(std::string("not a valid address"));
  std::string scheme = ascii_lower(g_uri_get_scheme(uri.get()));
  if (scheme != "http" && scheme != "https") return std::unexpected("unsupported scheme: " + scheme);
  if (g_uri_get_userinfo(uri.get()) || g_uri_get_user(uri.get())) return std::unexpected(std::string("addresses with credentials are refused"));
  const char* host = g_uri_get_host(uri.get());
  if (!host || !*host) return std::unexpected(std::string("the address has no host"));
  return uri;
}

// Cancels the exchange when the time limit passes, from a thread of its own.
class Deadline {
 public:
  Deadline(GCancellable* cancellable, std::chrono::milliseconds limit)
      : thread_([this, cancellable, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            expired_ = true;
            g_cancellable_cancel(cancellable);
          }
        }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }
  bool expired() const { return expired_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::atomic<bool> expired_ = false;
  std::thread thread_;
};

struct PeerCheck {
  const PageFetchRules* rules;
  GCancellable* cancellable;
  bool passed = false;  // a connection was made and its peer allowed
  bool refused = false;
};

// Runs as each connection is made, before anything is sent on it.
void check_peer(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer data) {
  if (event != G_SOCKET_CLIENT_CONNECTED) return;
  auto* check = static_cast<PeerCheck*>(data);
  bool allowed = false;
  if (G_IS_SOCKET_CONNECTION(connection)) {
    GObjectPtr<GSocketAddress> peer(g_socket_connection_get_remote_address(G_SOCKET_CONNECTION(connection), nullptr));
    if (peer && G_IS_INET_SOCKET_ADDRESS(peer.get())) {
      GInetAddress* address = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(peer.get()));
      const auto* bytes = g_inet_address_to_bytes(address);
      allowed = check->rules->may_connect({bytes, g_inet_address_get_native_size(address)});
    }
  }
  if (allowed) {
    check->passed = true;
    return;
  }
  check->refused = true;
  if (G_IS_SOCKET_CONNECTION(connection))
    g_socket_close(g_socket_connection_get_socket(G_SOCKET_CONNECTION(connection)), nullptr);
  g_cancellable_cancel(check->cancellable);
}

struct Exchange {
  GObjectPtr<SoupSession> session;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> body;
};

std::expected<Exchange, std::string> send(GUri* uri, const PageFetchRules& rules, GCancellable* cancellable,
                                          const Deadline& deadline) {
  // No proxy: the peer the check sees must be the page's own server.
  GObjectPtr<GProxyResolver> direct(g_simple_proxy_resolver_new(nullptr, nullptr));
  auto seconds = std::chrono::ceil<std::chrono::seconds>(rules.time_limit).count();
  Exchange exchange;
  exchange.session.reset(soup_session_new_with_options("proxy-resolver", direct.get(), "timeout",
                                                       static_cast<guint>(seconds), "idle-timeout", 1u, nullptr));
  exchange.message.reset(soup_message_new_from_uri("GET", uri));
  soup_message_add_flags(exchange.message.get(), SOUP_MESSAGE_NO_REDIRECT);
  soup_message_headers_replace(soup_message_get_request_headers(exchange.message.get()), "Accept",
                               "text/html,application/xhtml+xml;q=0.9,*/*;q=0.1");
  PeerCheck check{&rules, cancellable};
  g_signal_connect(exchange.message.get(), "network-event", G_CALLBACK(check_peer), &check);
  GError* error = nullptr;
  exchange.body.reset(soup_session_send(exchange.session.get(), exchange.message.get(), cancellable, &error));
  g_signal_handlers_disconnect_by_data(exchange.message.get(), &check);
  // A response over a connection whose peer was never seen is refused too.
  if (check.refused || (exchange.body && !check.passed)) {
    if (error) g_error_free(error);
    return std::unexpected(std::string("refused address: the page's server is on this machine or a local network"));
  }
  if (deadline.expired()) {
    if (error) g_error_free(error);
    return std::unexpected(std::string("timed out"));
  }
  if (!exchange.body) return std::unexpected(take_error(error));
  return exchange;
}

bool is_redirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

bool is_html_type(const std::string& type) {
  return ascii_lower(type.c_str()).find("html") != std::string::npos;  // also "xhtml"
}

std::expected<std::string, std::string> read_capped(GInputStream* stream, std::size_t limit, GCancellable* cancellable,
                                                    const Deadline& deadline) {
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  while (bytes.size() < limit) {
    GError* error = nullptr;
    gssize got = g_input_stream_read(stream, buffer.data(), std::min(buffer.size(), limit - bytes.size()), cancellable, &error);
    if (got < 0) {
      if (deadline.expired()) {
        g_error_free(error);
        return std::unexpected(std::string("timed out"));
      }
      return std::unexpected(take_error(error));
    }
    if (got == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

void to_json(Json& j, const LinkPage& page) {
  j = Json{{"status", page.status}, {"contentType", page.content_type ? Json(*page.content_type) : Json(nullptr)},
           {"body", page.body}};
}

PageFetchRules default_page_fetch_rules() { return PageFetchRules{.may_connect = is_public_address}; }

std::expected<LinkPage, std::string> fetch_link_page(const std::string& url, const PageFetchRules& rules) {
  auto uri = checked_uri(UriPtr(g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr)));
  if (!uri) return std::unexpected(uri.error());
  GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  Deadline deadline(cancellable.get(), rules.time_limit);
  UriPtr current = std::move(*uri);
  for (int redirects = 0;; ++redirects) {
    auto exchange = send(current.get(), rules, cancellable.get(), deadline);
    if (!exchange) return std::unexpected(exchange.error());
    SoupMessage* message = exchange->message.get();
    int status = static_cast<int>(soup_message_get_status(message));
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    const char* location = soup_message_headers_get_one(headers, "Location");
    if (is_redirect(status) && location) {
      if (redirects == rules.max_redirects) return std::unexpected(std::string("too many redirects"));
      auto next = checked_uri(UriPtr(g_uri_parse_relative(current.get(), location, static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr)));
      if (!next) return std::unexpected("refused redirect: " + next.error());
      current = std::move(*next);
      continue;
    }
    LinkPage page{status, std::nullopt, {}};
    if (const char* type = soup_message_headers_get_one(headers, "Content-Type")) page.content_type = type;
    if (page.content_type && !is_html_type(*page.content_type)) return page;
    auto bytes = read_capped(exchange->body.get(), rules.max_body_bytes, cancellable.get(), deadline);
    if (!bytes) return std::unexpected(bytes.error());
    page.body = page_text(*bytes, page.content_type);
    return page;
  }
}

std::expected<LinkPage, std::string> fetch_link_title(const std::string& url) {
  return fetch_link_page(url, default_page_fetch_rules());
}

}  // namespace tiru::links
