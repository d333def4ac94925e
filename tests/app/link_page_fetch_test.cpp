#include "app/links/link_page_fetch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>

#include "app/links/link_address_rule.h"
#include "app/links/link_page_text.h"
#include "app/loopback_feed.h"
#include "support/loopback_listener.h"

namespace tiru::links {
namespace {

using testing::FeedResponse;
using testing::LoopbackFeed;

bool public_text_address(const char* text) {
  std::array<std::uint8_t, 16> bytes{};
  if (inet_pton(AF_INET, text, bytes.data()) == 1) return is_public_address(std::span(bytes).first(4));
  EXPECT_EQ(inet_pton(AF_INET6, text, bytes.data()), 1) << text;
  return is_public_address(bytes);
}

TEST(LinkAddressRule, RefusesThisMachineAndLocalNetworks) {
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {
      {"8.8.8.8", true},          {"93.184.216.34", true},    {"172.32.0.1", true},       {"100.128.0.1", true},
      {"127.0.0.1", false},       {"127.9.9.9", false},       {"0.0.0.0", false},         {"10.1.2.3", false},
      {"172.16.0.1", false},      {"172.31.255.255", false},  {"192.168.1.1", false},     {"169.254.169.254", false},
      {"100.64.0.1", false},      {"224.0.0.1", false},       {"255.255.255.255", false}, {"2001:4860:4860::8888", true},
      {"::ffff:8.8.8.8", true},   {"2002:808:808::", true},   {"::1", false},             {"::", false},
      {"::ffff:127.0.0.1", false}, {"::ffff:10.0.0.1", false}, {"::127.0.0.1", false},     {"64:ff9b::a00:1", false},
      {"2002:7f00:1::", false},   {"fe80::1", false},         {"fd12:3456::1", false},    {"fc00::1", false},
      {"fec0::1", false},         {"ff02::1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(public_text_address(c.address), c.allowed) << c.address;
  EXPECT_FALSE(is_public_address({}));
}

TEST(LinkPageText, DecodesByTheDeclaredCharset) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> content_type;
    std::string text;
  } cases[] = {
      {"UTF-8 without a label", "<title>caf\xC3\xA9</title>", std::nullopt, "<title>caf\xC3\xA9</title>"},
      {"header charset", "caf\xE9", "text/html; charset=ISO-8859-1", "caf\xC3\xA9"},
      {"quoted header charset", "caf\xE9", "text/html; charset=\"windows-1252\"", "caf\xC3\xA9"},
      {"meta charset", "<meta charset=gbk><title>\xC4\xE3\xBA\xC3</title>", "text/html",
       "<meta charset=gbk><title>\xE4\xBD\xA0\xE5\xA5\xBD</title>"},
      {"the header before the meta tag", "<meta charset=gbk>\xE9", "text/html; charset=latin1", "<meta charset=gbk>\xC3\xA9"},
      {"broken UTF-8 is replaced", "a\xFF" "b", "text/html; charset=utf-8", "a\xEF\xBF\xBD" "b"},
      {"an unknown label reads as UTF-8", "a\xFF", "text/html; charset=no-such", "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(page_text(c.bytes, c.content_type), c.text) << c.name;
}

PageFetchRules loopback_rules() {
  PageFetchRules rules = default_page_fetch_rules();
  rules.may_connect = [](std::span<const std::uint8_t>) { return true; };
  return rules;
}

FeedResponse html(std::string body, std::string type = "text/html; charset=utf-8") {
  return FeedResponse{200, std::move(body), std::string::npos, "Content-Type: " + type + "\r\n"};
}

FeedResponse redirect(int status, const std::string& location) {
  return FeedResponse{status, "", std::string::npos, "Location: " + location + "\r\n"};
}

TEST(LinkPageFetch, AnswersStatusTypeAndText) {
  LoopbackFeed server;
  server.answer("/page", html("<title>Hello</title>"));
  server.answer("/missing", FeedResponse{404, "<title>Not here</title>", std::string::npos, "Content-Type: text/html\r\n"});
  server.answer("/image", html("PNG", "image/png"));
  server.answer("/untyped", FeedResponse{200, "<title>x</title>"});

  auto page = fetch_link_page(server.url("/page"), loopback_rules());
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(Json(*page), (Json{{"status", 200}, {"contentType", "text/html; charset=utf-8"}, {"body", "<title>Hello</title>"}}));

  auto missing = fetch_link_page(server.url("/missing"), loopback_rules());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  auto image = fetch_link_page(server.url("/image"), loopback_rules());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->content_type, "image/png");
  EXPECT_EQ(image->body, "");  // not read at all

  auto untyped = fetch_link_page(server.url("/untyped"), loopback_rules());
  ASSERT_TRUE(untyped);
  EXPECT_EQ(Json(*untyped)["contentType"], nullptr);
  EXPECT_EQ(untyped->body, "<title>x</title>");
}

TEST(LinkPageFetch, CapsTheBody) {
  LoopbackFeed server;
  server.answer("/big", html(std::string(5000, 'a')));
  PageFetchRules rules = loopback_rules();
  rules.max_body_bytes = 1000;
  auto page = fetch_link_page(server.url("/big"), rules);
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->body, std::string(1000, 'a'));
}

TEST(LinkPageFetch, FollowsAtMostFiveRedirects) {
  LoopbackFeed server;
  for (int hop = 0; hop < 6; ++hop)
    server.answer("/r" + std::to_string(hop), redirect(hop % 2 ? 302 : 307, "/r" + std::to_string(hop + 1)));
  server.answer("/r6", html("<title>End</title>"));

  auto five = fetch_link_page(server.url("/r1"), loopback_rules());
  ASSERT_TRUE(five) << five.error();
  EXPECT_EQ(five->body, "<title>End</title>");

  auto six = fetch_link_page(server.url("/r0"), loopback_rules());
  ASSERT_FALSE(six);
  EXPECT_EQ(six.error(), "too many redirects");
}

TEST(LinkPageFetch, RefusesBadAddressesBeforeConnecting) {
  LoopbackFeed server;
  server.answer("/to-ftp", redirect(301, "ftp://example.com/file"));
  server.answer("/to-file", redirect(302, "file:///etc/passwd"));
  server.answer("/to-user", redirect(302, server.url("/page").replace(0, 7, "http://user:pw@")));
  struct Case {
    std::string url;
    const char* error;
  } cases[] = {
      {"ftp://example.com/", "unsupported scheme: ftp"},
      {"file:///etc/hosts", "unsupported scheme: file"},
      {"javascript:alert(1)", "unsupported scheme: javascript"},
      {"http://user:secret@example.com/", "addresses with credentials are refused"},
      {"not an address", "not a valid address"},
      {server.url("/to-ftp"), "refused redirect: unsupported scheme: ftp"},
      {server.url("/to-file"), "refused redirect: unsupported scheme: file"},
      {server.url("/to-user"), "refused redirect: addresses with credentials are refused"},
  };
  for (const auto& c : cases) {
    auto page = fetch_link_page(c.url, loopback_rules());
    ASSERT_FALSE(page) << c.url;
    EXPECT_EQ(page.error(), c.error) << c.url;
  }
  EXPECT_EQ(server.paths(), (std::vector<std::string>{"/to-ftp", "/to-file", "/to-user"}));
}

// Paths of the requests the server read; a connection closed before its request leaves none.
std::vector<std::string> requested(LoopbackFeed& server) {
  std::vector<std::string> paths;
  for (auto& path : server.paths())
    if (!path.empty()) paths.push_back(path);
  return paths;
}

TEST(LinkPageFetch, NeverSendsARequestToThisMachine) {
  LoopbackFeed server;
  server.answer("/page", html("<title>secret</title>"));
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    auto page = fetch_link_title(server.url("/page").replace(7, 9, host));
    ASSERT_FALSE(page) << host;
    EXPECT_NE(page.error().find("refused address"), std::string::npos) << page.error();
  }
  EXPECT_TRUE(requested(server).empty());
}

TEST(LinkPageFetch, ChecksThePeerOfEveryRedirect) {
  LoopbackFeed server;
  server.answer("/start", redirect(302, "/inside"));
  server.answer("/inside", html("<title>secret</title>"));
  PageFetchRules rules = loopback_rules();
  int connections = 0;
  rules.may_connect = [&connections](std::span<const std::uint8_t>) { return ++connections == 1; };
  auto page = fetch_link_page(server.url("/start"), rules);
  ASSERT_FALSE(page);
  EXPECT_NE(page.error().find("refused address"), std::string::npos) << page.error();
  EXPECT_EQ(requested(server), std::vector<std::string>{"/start"});
}

TEST(LinkPageFetch, GivesUpAtTheTimeLimit) {
  auto silent = testing::listen_on_loopback(4);  // connections complete but nothing ever answers
  PageFetchRules rules = loopback_rules();
  rules.time_limit = std::chrono::milliseconds(300);
  auto page = fetch_link_page("http://127.0.0.1:" + std::to_string(silent.port) + "/", rules);
  ::close(silent.fd);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error(), "timed out");
}

}  // namespace
}  // namespace tiru::links
