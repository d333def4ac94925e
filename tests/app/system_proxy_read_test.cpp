/*
 * Checks which proxies are found from the desktop settings, the environment and automatic
 * configuration scripts, and in what order. The settings are written through DesktopProxy, the
 * variables come from a map given to read(), and scripts are fetched from a small server on the
 * loopback address. Desktop settings outlive a single test, so each test that depends on them
 * constructs a DesktopProxy first, which resets them. Tests that run scripts also check that no
 * child process is left behind.
 */
#include <arpa/inet.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "app/desktop_session_env.h"
#include "app/desktop/system_proxy.h"
#include "app/desktop/system_proxy_pac.h"
#include "support/command_harness.h"

namespace tiru::system_proxy {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;
// Calls desktop_session() during static initialisation, before a test opens the settings.
const tiru::testing::DesktopSession& kSession = tiru::testing::desktop_session();
constexpr const char* kTarget = "https://feed.test/update/latest.json";

// Serves one fixed body to every request, on 127.0.0.1 only, until destroyed.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string body) : body_(std::move(body)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero, so the system picks a free one, and getsockname then reports which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on the loopback address");
    port_ = ntohs(address.sin_port);
    // Started last, when the socket is listening and the port is known.
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    // The thread sees the flag after its current wait or request. The socket is closed after the
    // join, so the loop can't use a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/proxy.pac"; }

 private:
  void serve() {
    while (!stop_) {
      pollfd entry{listener_, POLLIN, 0};
      // Waits 50 ms at most, so that stop_ is looked at regularly even when nobody connects.
      if (::poll(&entry, 1, 50) <= 0) continue;
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      char buffer[1024];
      ssize_t got;
      while (request.find("\r\n\r\n") == std::string::npos && (got = ::recv(client, buffer, sizeof buffer, 0)) > 0)
        request.append(buffer, static_cast<std::size_t>(got));
      std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\nContent-Length: " +
                          std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
      // A single send may take only part of a reply, which matters for the script of more than 2
      // MiB.
      for (std::size_t done = 0; done < reply.size();) {
        // Without MSG_NOSIGNAL a client that hangs up early could end the test process with
        // SIGPIPE; with it the send fails and the loop stops.
        ssize_t sent = ::send(client, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) break;
        done += static_cast<std::size_t>(sent);
      }
      ::close(client);
    }
  }

  std::string body_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Manual {
  std::string host;
  int port = 0;
};

// The desktop's proxy settings, kept in this process's memory settings backend.
class DesktopProxy {
 public:
  DesktopProxy() : proxy_(g_settings_new("org.gnome.system.proxy")) {
    // Host and port belong to the child settings, so resetting the parent's keys would leave them
    // as an earlier test set them.
    for (const char* kind : {"http", "https", "socks"}) {
      GSettings* child = g_settings_get_child(proxy_, kind);
      g_settings_reset(child, "host");
      g_settings_reset(child, "port");
      g_object_unref(child);
    }
    g_settings_reset(proxy_, "mode");
    g_settings_reset(proxy_, "autoconfig-url");
  }
  ~DesktopProxy() { g_object_unref(proxy_); }

  // Takes HTTPS before HTTP, the order in which the results are expected. An argument of {} writes
  // an empty host and port 0.
  void manual(Manual https, Manual http, Manual socks) {
    g_settings_set_string(proxy_, "mode", "manual");
    for (auto [kind, setting] : {std::pair{"https", https}, {"http", http}, {"socks", socks}}) {
      // Each call returns a new reference, released at the end of the round.
      GSettings* child = g_settings_get_child(proxy_, kind);
      g_settings_set_string(child, "host", setting.host.c_str());
      g_settings_set_int(child, "port", setting.port);
      g_object_unref(child);
    }
  }
  // Leaves the manual hosts and ports in place, so a test can show that the mode alone decides
  // whether they count.
  void automatic(const std::string& url) {
    g_settings_set_string(proxy_, "mode", "auto");
    g_settings_set_string(proxy_, "autoconfig-url", url.c_str());
  }

 private:
  GSettings* proxy_;
};

// The lookup owns its map and answers from it alone, so variables set on the machine that runs the
// tests have no effect on read().
EnvLookup environment(std::map<std::string, std::string> variables = {}) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional(found->second);
  };
}

// True only when there is no child at all: a running one makes waitpid return 0, and one that
// ended without being waited for makes it return its process id.
bool no_child_processes() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(SystemProxyRead, NothingConfiguredGivesNothing) {
  DesktopProxy desktop;
  EXPECT_EQ(read(kTarget, environment(), 1s), Texts{});
}

TEST(SystemProxyRead, ManualProxiesComeHttpsHttpSocksWithoutRepeatsOrCredentials) {
  DesktopProxy desktop;
  // HTTPS and HTTP name the same proxy, which is listed once. The user name and password are
  // removed from the SOCKS entry, and its scheme becomes socks5h.
  desktop.manual({"proxy.test", 3128}, {"proxy.test", 3128}, {"user:secret@socks.test", 1080});
  EXPECT_EQ(read(kTarget, environment(), 1s), (Texts{"http://proxy.test:3128", "socks5h://socks.test:1080"}));

  // An empty host or a port of 0 drops the entry, and the IPv6 address gets brackets in the URL.
  desktop.manual({"", 3128}, {"proxy.test", 0}, {"::1", 1080});
  EXPECT_EQ(read(kTarget, environment(), 1s), Texts{"socks5h://[::1]:1080"});
}

TEST(SystemProxyRead, ManualSettingsCountOnlyInManualMode) {
  DesktopProxy desktop;
  desktop.manual({"proxy.test", 3128}, {}, {});
  // Switches the mode with no script address, so only the variable is left to give a proxy.
  desktop.automatic("");
  EXPECT_EQ(read(kTarget, environment({{"http_proxy", "http://env.test:8080"}}), 1s), Texts{"http://env.test:8080"});
}

TEST(SystemProxyRead, AutoConfigurationScriptFromTheLoopbackPicksProxiesForTheFeed) {
  // Answers wrong.test unless it receives the full target address, its host name and a working
  // dnsDomainIs, so the expected list proves all three.
  LoopbackServer server(R"js(
    function FindProxyForURL(url, host) {
      if (url !== "https://feed.test/update/latest.json" || host !== "feed.test" || !dnsDomainIs(host, ".test"))
        return "PROXY wrong.test:1";
      return "PROXY pac.test:8080; SOCKS [::1]:1080; DIRECT";
    })js");
  DesktopProxy desktop;
  desktop.automatic(server.url());
  // The environment's proxy comes before those of the script, and DIRECT adds no entry.
  EXPECT_EQ(read(kTarget, environment({{"https_proxy", "http://env.test:3128"}}), 8s),
            (Texts{"http://env.test:3128", "http://pac.test:8080", "socks5h://[::1]:1080"}));
  EXPECT_TRUE(no_child_processes());
}

TEST(SystemProxyRead, ScriptsThatGoDirectFailOrAreTooLargeGiveNothing) {
  // A script that works. The "too large" row puts a comment of 2 MiB in front of it, so size is
  // the only reason for that row to fail.
  const std::string answer = R"js(function FindProxyForURL(url, host) { return "PROXY pac.test:8080"; })js";
  const std::vector<std::pair<std::string, std::string>> scripts = {
      {"direct", R"js(function FindProxyForURL(url, host) { return "DIRECT"; })js"},
      {"throws", R"js(function FindProxyForURL(url, host) { throw new Error("no"); })js"},
      {"not a string", R"js(function FindProxyForURL(url, host) { return 7; })js"},
      {"no function", "var proxy = 'PROXY pac.test:8080';"},
      {"syntax error", "function FindProxyForURL(url, host) {"},
      {"too large", "/*" + std::string(2 * 1024 * 1024, 'x') + "*/" + answer},
  };
  for (const auto& [name, script] : scripts) {
    LoopbackServer server(script);
    EXPECT_EQ(eval_pac(server.url(), kTarget, 8s), Texts{}) << name;
  }
  // The same script without the padding gives its proxy, which shows that the empty results above
  // come from the scripts and not from the server.
  LoopbackServer server(answer);
  EXPECT_EQ(eval_pac(server.url(), kTarget, 8s), Texts{"http://pac.test:8080"});
  EXPECT_EQ(eval_pac(server.url(), "not an address", 8s), Texts{});
  EXPECT_TRUE(no_child_processes());
}

TEST(SystemProxyRead, ScriptThatNeverReturnsIsKilledInTimeAndLeavesTheOtherProxies) {
  LoopbackServer server("function FindProxyForURL(url, host) { for (;;) {} }");
  DesktopProxy desktop;
  desktop.automatic(server.url());
  auto start = std::chrono::steady_clock::now();
  // The script uses up the one second it is given, and the proxy from the environment must still
  // be returned.
  EXPECT_EQ(read(kTarget, environment({{"http_proxy", "http://env.test:3128"}}), 1s), Texts{"http://env.test:3128"});
  // Leaves room for a slow machine while still catching a wait that doesn't end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  // The process that ran the endless loop must be both stopped and waited for.
  EXPECT_TRUE(no_child_processes());
}

TEST(SystemProxyRead, CommandAnswersAtMostFourProxiesManualOnesFirst) {
  // The command reads the process environment: set the proxy variables for this test only.
  const char* names[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
  // Holds only the variables that were set, so that unset and empty ones can be told apart when
  // restoring.
  std::map<std::string, std::string> saved;
  for (const char* name : names)
    if (const char* value = std::getenv(name)) saved[name] = value;
  for (const char* name : names) unsetenv(name);

  DesktopProxy desktop;
  tiru::testing::CommandHarness h;
  auto reply = h.call("system_proxies");
  ASSERT_TRUE(reply && !reply->is_error());
  // With nothing configured the command answers an empty array, not null or an error.
  EXPECT_EQ(reply->value, Json::array());

  // Three manual proxies and two variables make five candidates. The first four are kept in order,
  // so e.test is the one left out.
  desktop.manual({"a.test", 1}, {"b.test", 2}, {"c.test", 3});
  setenv("http_proxy", "http://d.test:4", 1);
  setenv("all_proxy", "socks5://e.test:5", 1);
  reply = h.call("system_proxies");
  ASSERT_TRUE(reply && !reply->is_error());
  EXPECT_EQ(reply->value, Json::parse(R"(["http://a.test:1", "http://b.test:2", "socks5h://c.test:3",
                                          "http://d.test:4"])"));

  // Clears all six before restoring, since a variable set above but absent from saved would
  // otherwise stay for later tests.
  for (const char* name : names) unsetenv(name);
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
}  // namespace tiru::system_proxy
