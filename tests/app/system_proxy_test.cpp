#include <gtest/gtest.h>

#include <map>

#include "app/desktop/system_proxy.h"
#include "app/desktop/system_proxy_candidate.h"
#include "app/desktop/system_proxy_pac.h"

namespace tiru::system_proxy {
namespace {

using Texts = std::vector<std::string>;

TEST(SystemProxyCandidate, BuildsProxyUrlsOnlyFromUsableHostsAndPorts) {
  struct Case {
    const char* scheme;
    std::string_view host;
    std::uint16_t port;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"http", "proxy.test", 8080, "http://proxy.test:8080"},
      {"socks5h", "  socks.test\t", 1080, "socks5h://socks.test:1080"},
      {"http", "http://proxy.test/some/path", 3128, "http://proxy.test:3128"},
      {"http", "::1", 8080, "http://[::1]:8080"},
      {"http", "[2001:db8::1]", 8080, "http://[2001:db8::1]:8080"},
      {"http", "proxy.test:8080", 3128, std::nullopt},  // bracketed like an IPv6 address, then refused
      {"http", "proxy.test", 0, std::nullopt},
      {"http", "", 8080, std::nullopt},
      {"http", "http:///path", 8080, std::nullopt},
      {"http", "proxy test", 8080, std::nullopt},
      {"http", "proxy\u00a0test", 8080, std::nullopt},
      {"http", "a.test,b.test", 8080, std::nullopt},
      {"http", "a<b.test", 8080, std::nullopt},
      {"http", "bücher.test", 8080, "http://bücher.test:8080"},
      {"http", "user:secret@proxy.test", 8080, "http://proxy.test:8080"},
      {"http", "http://user@proxy.test/", 8080, "http://proxy.test:8080"},
      {"http", "user:pa/ss@proxy.test", 8080, std::nullopt},
      {"http", std::string_view("[::1\0]", 6), 8080, std::nullopt},
      {"http", std::string_view("[::1]\0", 6), 8080, std::nullopt},
      {"http", std::string_view("proxy\0.test", 11), 8080, std::nullopt},
      {"http", "proxy\xff.test", 8080, std::nullopt},
      {"http", "b\xc3\x28.test", 8080, std::nullopt},
      {"http", "[::1\xc3]", 8080, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(candidate(c.scheme, c.host, c.port), c.expected) << c.host;
}

TEST(SystemProxyCandidate, PortsAreDecimalWithAnOptionalPlus) {
  const std::map<std::string, std::optional<std::uint16_t>> cases = {
      {"8080", 8080}, {"+80", 80}, {"0", 0},  {"65535", 65535}, {"65536", std::nullopt}, {"", std::nullopt},
      {"+", std::nullopt}, {"-1", std::nullopt}, {"80 ", std::nullopt}, {"http", std::nullopt}};
  for (const auto& [text, port] : cases) EXPECT_EQ(port_number(text), port) << text;
}

TEST(SystemProxyEnvironment, VariablesGiveProxiesWithoutCredentials) {
  const std::map<std::string, std::optional<std::string>> cases = {
      {"http://user:secret@proxy.test:3128/", "http://proxy.test:3128"},
      {"http://user:p@ss@proxy.test:3128", "http://proxy.test:3128"},
      {"proxy.test:8080", "http://proxy.test:8080"},
      {"  HTTP://proxy.test:+81  ", "http://proxy.test:81"},
      {"socks5://[::1]:1080", "socks5h://[::1]:1080"},
      {"SOCKS5H://socks.test:1080", "socks5h://socks.test:1080"},
      {"http://proxy.test", std::nullopt},
      {"http://proxy.test:70000", std::nullopt},
      {"https://proxy.test:443", std::nullopt},
      {"socks4://socks.test:1080", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, proxy] : cases) EXPECT_EQ(env_proxy(value), proxy) << value;
}

TEST(SystemProxyEnvironment, HttpsComesFirstThenHttpThenAllAndRepeatsAreDropped) {
  const std::map<std::string, std::string> variables = {
      {"HTTP_PROXY", "http://a.test:1"}, {"http_proxy", "http://a.test:1"},
      {"all_proxy", "socks5://c.test:3"}, {"HTTPS_PROXY", "http://b.test:2"}, {"no_proxy", "d.test"}};
  EnvLookup env = [&](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional(found->second);
  };
  EXPECT_EQ(env_proxies(env), (Texts{"http://b.test:2", "http://a.test:1", "socks5h://c.test:3"}));
}

TEST(SystemProxyPac, AnswerKeepsHttpAndSocksProxiesInOrder) {
  const std::map<std::string, Texts> cases = {
      {"PROXY a.test:8080; SOCKS b.test:1080; DIRECT", {"http://a.test:8080", "socks5h://b.test:1080"}},
      {"proxy a.test:8080;HTTP [::1]:3128;SOCKS5 user:pw@s.test:1080",
       {"http://a.test:8080", "http://[::1]:3128", "socks5h://s.test:1080"}},
      {"PROXY a.test:8080; PROXY a.test:8080", {"http://a.test:8080"}},
      {"DIRECT", {}},
      {"HTTPS a.test:443; SOCKS4 b.test:1080", {}},
      {"PROXY a.test; PROXY b.test:70000; PROXY", {}},
      {"", {}},
  };
  for (const auto& [answer, proxies] : cases) EXPECT_EQ(pac_proxies(answer), proxies) << answer;
}

TEST(SystemProxyTarget, FirstEndpointWhenItIsAStringElseTheDefaultFeed) {
  const std::string feed = kDefaultUpdateFeed;
  EXPECT_TRUE(feed.starts_with("https://") && feed.ends_with("/update/latest.json"));
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json(), feed},
      {Json::array(), feed},
      {Json::array({"https://feed.test/a.json", "https://other.test/b.json"}), "https://feed.test/a.json"},
      {Json::array({""}), ""},
      {Json::array({7, "https://feed.test/a.json"}), feed},
      {Json("https://feed.test/a.json"), feed},
  };
  for (const auto& [endpoints, target] : cases) EXPECT_EQ(updater_target(endpoints), target) << endpoints;
}

}  // namespace
}  // namespace tiru::system_proxy
