/*
 * Checks the sending of statistics from the setting to the wire: which endpoints are accepted,
 * which bodies may be sent, and how a post deals with error answers, silence and cancellation. The
 * network tests post to a small HTTP server that runs on a loopback port in a thread of its own
 * and stores the requests it gets. The later tests go through the `telemetry_configured` and
 * `send_telemetry` commands, with the endpoint set on the harness's app.
 */
#include "app/desktop/statistics.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/command_harness.h"
#include "support/loopback_listener.h"

namespace tiru {
namespace {

// Turns success into an empty string, so one comparison covers both outcomes.
std::string error_of(const std::expected<void, std::string>& outcome) { return outcome ? "" : outcome.error(); }

TEST(Statistics, TheConfiguredEndpointIsNullOrHttps) {
  struct Case {
    const char* telemetry;
    std::optional<std::string> endpoint;
    // Separates a setting without an endpoint, which is valid and gives nullopt, from a malformed
    // one, which is an error.
    bool valid;
  } cases[] = {
      {"null", std::nullopt, true},
      {R"({})", std::nullopt, true},
      {R"({"endpoint": null})", std::nullopt, true},
      {R"({"endpoint": "https://stats.example.org/api/telemetry"})", "https://stats.example.org/api/telemetry", true},
      {R"({"endpoint": "http://stats.example.org/api/telemetry"})", std::nullopt, false},
      {R"({"endpoint": "https:///no-host"})", std::nullopt, false},
      {R"({"endpoint": "stats.example.org"})", std::nullopt, false},
      {R"({"endpoint": 443})", std::nullopt, false},
      {R"("https://stats.example.org")", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.telemetry);
    auto endpoint = statistics_endpoint_setting(Json::parse(c.telemetry));
    ASSERT_EQ(endpoint.has_value(), c.valid);
    if (c.valid) EXPECT_EQ(*endpoint, c.endpoint);
  }
}

TEST(Statistics, TheTestSinkMustBeLoopbackHttpWithAPort) {
  EXPECT_EQ(loopback_statistics_endpoint("http://127.0.0.1:4711/sink"), "http://127.0.0.1:4711/sink");
  for (const char* refused : {"http://localhost:4711/", "https://127.0.0.1:4711/", "http://127.0.0.1/", "http://10.0.0.1:80/",
                              "127.0.0.1:4711", ""}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(loopback_statistics_endpoint(refused), std::nullopt);
  }
  // A null pointer is a legal argument and means no endpoint.
  EXPECT_EQ(loopback_statistics_endpoint(nullptr), std::nullopt);
}

TEST(Statistics, BodiesAreJsonObjectsOfAtMost16KiB) {
  // The text around the filler takes 6 + 2 = 8 characters, so a filler of the limit less 8 fills
  // the body exactly. The case below with the limit less 7 is one byte too long.
  const std::string fits = R"({"k":")" + std::string(kStatisticsBodyLimit - 8, 'x') + R"("})";
  ASSERT_EQ(fits.size(), kStatisticsBodyLimit);
  struct Case {
    std::string body;
    // Null marks a body that must be accepted.
    const char* error;
  } cases[] = {
      {R"({"kind":"launch"})", nullptr},
      {fits, nullptr},
      {R"({"k":")" + std::string(kStatisticsBodyLimit - 7, 'x') + R"("})", "statistics body is larger than 16 KiB"},
      {"[1,2]", "statistics body is not a JSON object"},
      {"\"launch\"", "statistics body is not a JSON object"},
      {"{\"kind\":", "statistics body is not a JSON object"},
      {"", "statistics body is not a JSON object"},
  };
  for (const auto& c : cases) {
    // Cut to 40 characters because two of the bodies are about 16 KiB long.
    SCOPED_TRACE(c.body.substr(0, 40));
    auto checked = check_statistics_body(c.body);
    if (c.error) EXPECT_EQ(error_of(checked), c.error);
    else EXPECT_TRUE(checked.has_value());
  }
}

// A loopback HTTP server that answers every request with one fixed response (or never).
class Sink {
 public:
  // An empty response means the server never answers. The socket listens before the thread starts,
  // so a client can connect as soon as the constructor returns.
  explicit Sink(std::string response) : response_(std::move(response)) {
    auto listener = testing::listen_on_loopback(4);
    fd_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~Sink() {
    // Set before the shutdown and the join: a thread that is holding a silent connection open
    // leaves its loop only through this flag, and join would otherwise wait forever.
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url(const std::string& path = "/sink") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Returns a copy made under the lock, since the serving thread may append at the same time.
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    while (!stopping_) {
      int client = ::accept(fd_, nullptr, nullptr);
      // A failed accept ends the thread; this is how it leaves when the destructor shuts the
      // socket down.
      if (client < 0) return;
      std::string request;
      char buffer[4096];
      // Headers, then as many body bytes as Content-Length names.
      for (ssize_t got; (got = ::recv(client, buffer, sizeof buffer, 0)) > 0;) {
        request.append(buffer, got);
        auto end = request.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        auto at = request.find("Content-Length: ");
        // 16 is the length of `Content-Length: `. Without that header the body counts as empty.
        std::size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
        // The blank line takes 4 bytes, so the body begins at end + 4. With end at 100 and a body
        // of 17 bytes, reading stops once 121 bytes are there.
        if (request.size() >= end + 4 + length) break;
      }
      {
        // Stored before the response goes out, so a client that has its answer will find its
        // request in the list.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
      }
      // Without a response the connection stays open until the destructor sets the flag, which is
      // polled every 20 ms.
      if (!response_.empty()) ::send(client, response_.data(), response_.size(), MSG_NOSIGNAL);
      else
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::close(client);
    }
  }

  std::string response_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

TEST(Statistics, PostsTheBodyAsJsonOnce) {
  Sink sink("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(post_statistics(sink.url(), R"({"kind":"launch"})").has_value());
  auto requests = sink.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].starts_with("POST /sink HTTP/1.1\r\n")) << requests[0];
  EXPECT_NE(requests[0].find("Content-Type: application/json\r\n"), std::string::npos) << requests[0];
  // Matching from the blank line to the end shows that the body arrives unchanged, with nothing
  // after it.
  EXPECT_TRUE(requests[0].ends_with("\r\n\r\n{\"kind\":\"launch\"}")) << requests[0];
}

TEST(Statistics, FailuresAnswerTheirTextWithoutRetryOrRedirect) {
  struct Case {
    const char* response;
    const char* error;
  } cases[] = {
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", "statistics endpoint answered 500"},
      {"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
       "statistics endpoint answered 302"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.response);
    Sink sink(c.response);
    EXPECT_EQ(error_of(post_statistics(sink.url(), "{}")), c.error);
    // One request rules out a retry and also a followed redirect, because `/elsewhere` is relative
    // and would reach this same server.
    EXPECT_EQ(sink.requests().size(), 1u);
  }
}

TEST(Statistics, AHangingOrMissingEndpointFailsInTime) {
  Sink hanging("");
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(post_statistics(hanging.url(), "{}", std::chrono::seconds(1)).has_value());
  // The timeout is one second; the wider bound leaves room for a slow machine but still catches a
  // timeout that is ignored.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

  std::string refused_url;
  {
    Sink gone("HTTP/1.1 204 No Content\r\n\r\n");
    // The URL outlives its server: after this block nothing listens on the port, so the connection
    // itself fails.
    refused_url = gone.url();
  }
  EXPECT_FALSE(post_statistics(refused_url, "{}").has_value());
}

TEST(Statistics, TheCommandSendsOnlyToAConfiguredEndpoint) {
  testing::CommandHarness h;
  // The harness starts without an endpoint, so a valid body is refused too.
  EXPECT_EQ(h.call("telemetry_configured")->value, false);
  EXPECT_EQ(h.call("send_telemetry", Json{{"body", R"({"kind":"launch"})"}})->error, "statistics-not-configured");

  Sink sink("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  h.app.statistics = sink.url();
  EXPECT_EQ(h.call("telemetry_configured")->value, true);
  // The body is checked before anything is sent: the sink must still have no request afterwards.
  EXPECT_EQ(h.call("send_telemetry", Json{{"body", "[]"}})->error, "statistics body is not a JSON object");
  EXPECT_TRUE(sink.requests().empty());
  auto sent = h.call("send_telemetry", Json{{"body", R"({"kind":"quit"})"}});
  EXPECT_FALSE(sent->is_error()) << sent->error;
  EXPECT_EQ(sink.requests().size(), 1u);
}

TEST(Statistics, SendsOnTheirWayAreDroppedAtOnceWhenTheProgramEnds) {
  Sink hanging("");
  testing::CommandHarness h;
  h.app.statistics = hanging.url();
  std::optional<Reply> sent;
  std::thread sender([&] { sent = h.call("send_telemetry", Json{{"body", R"({"kind":"quit"})"}}); });
  while (hanging.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above has waited until the sink holds the request, so the cancel meets a send under
  // way and not one that has yet to start.
  auto cancelled = std::chrono::steady_clock::now();
  cancel_statistics_sends();
  // The join must come before `sent` is read, because the sender thread writes it.
  sender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(4));
  ASSERT_TRUE(sent.has_value());
  EXPECT_TRUE(sent->is_error());

  // Later sends get a cancel of their own.
  Sink answering("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  h.app.statistics = answering.url();
  auto later = h.call("send_telemetry", Json{{"body", R"({"kind":"launch"})"}});
  EXPECT_FALSE(later->is_error()) << later->error;
}

}  // namespace
}  // namespace tiru
