/*
 * Checks three decisions made in front of the page bridge: whether a caller may make a call, which
 * command or media file a request path names, and where a navigation goes. The functions under
 * test take plain values and hand back a verdict or an empty optional, so the tests need no
 * running view, no set-up and no order among themselves. Two of the tests walk a table, so a new
 * rule is usually one more row.
 */
#include <gtest/gtest.h>

#include "app/bridge/ipc_request.h"
#include "app/bridge/navigation_rule.h"

namespace tiru {
namespace {

// The last row is refused although both tokens are equal, because both are empty: a view that was
// given no token must not match a caller that sends an empty one.
TEST(IpcRequest, OnlyOurViewsTopFrameWithTheTokenMayCall) {
  const std::string token = "abc123";
  struct Case {
    const char* name;
    IpcCaller caller;
    bool refused;
  } cases[] = {
      {"top frame, same-origin (no Origin header)", {true, std::nullopt, token, token}, false},
      {"top frame with our Origin", {true, "tiru://localhost", token, token}, false},
      {"a view that is not ours", {false, std::nullopt, token, token}, true},
      {"sandboxed frame", {true, "null", token, token}, true},
      {"frame of another origin", {true, "asset://localhost", token, token}, true},
      {"no token", {true, std::nullopt, std::nullopt, token}, true},
      {"wrong token", {true, std::nullopt, "abc124", token}, true},
      {"prefix of the token", {true, std::nullopt, "abc", token}, true},
      {"view without a token", {true, std::nullopt, "", ""}, true},
  };
  for (const auto& c : cases) {
    // Puts the row's name into a failure message, which would otherwise not tell which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ipc_refusal(c.caller).has_value(), c.refused);
  }
}

TEST(IpcRequest, CommandNamesAndMediaPaths) {
  EXPECT_EQ(ipc_command_from_path("/__ipc/read_text_file"), "read_text_file");
  EXPECT_EQ(ipc_command_from_path("/__ipc/plugin%3Awindow%7Cclose"), "plugin:window|close");
  EXPECT_EQ(ipc_command_from_path("/__ipc/"), std::nullopt);
  EXPECT_EQ(ipc_command_from_path("/index.html"), std::nullopt);

  // The first segment must equal the secret as a whole, and what follows is percent-decoded:
  // `%2Fhome%2Fa.mp3` becomes `/home/a.mp3`.
  EXPECT_EQ(media_request_path("/s3cret/%2Fhome%2Fa.mp3", "s3cret"), "/home/a.mp3");
  EXPECT_EQ(media_request_path("/%2Fhome%2Fa.mp3", "s3cret"), std::nullopt);
  EXPECT_EQ(media_request_path("/s3cre/%2Fhome%2Fa.mp3", "s3cret"), std::nullopt);
  EXPECT_EQ(media_request_path("/s3cret", "s3cret"), std::nullopt);
  // The empty first segment equals the empty secret here, yet nothing is served.
  EXPECT_EQ(media_request_path("//%2Fa", ""), std::nullopt);
}

TEST(NavigationRule, WebAndMailLinksOpenOutsideOthersStayOrDrop) {
  using V = NavigationVerdict;
  // The flags matter as much as the address: the same https address loads inside a frame, but
  // opens outside after a link click or for a new window.
  struct Case {
    const char* uri;
    bool link_click, new_window;
    V verdict;
  } cases[] = {
      {"tiru://localhost/index.html", false, false, V::load},
      {"https://example.com/", true, false, V::open_externally},
      {"HTTP://example.com/", true, false, V::open_externally},
      {"mailto:a@example.com", false, false, V::open_externally},
      {"https://example.com/", false, true, V::open_externally},
      {"https://www.example.com/embed", false, false, V::load},  // a frame of a document
      {"asset://localhost/%2Fa.html", false, false, V::load},
      {"about:srcdoc", false, false, V::load},
      {"blob:tiru://localhost/1234", false, false, V::load},
      {"tiru://localhost/index.html", false, true, V::drop},
      {"file:///etc/passwd", false, false, V::drop},
      {"tel:123", true, false, V::drop},
      {"javascript:alert(1)", true, false, V::drop},
      {"no scheme", false, false, V::drop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(navigation_verdict(c.uri, c.link_click, c.new_window), c.verdict);
  }
  EXPECT_TRUE(is_own_page("tiru://localhost/index.html?agentWindow=1"));
  // Begins with our own scheme and host name, so a plain prefix comparison would accept it.
  EXPECT_FALSE(is_own_page("tiru://localhost.evil/"));
  EXPECT_FALSE(is_own_page("http://127.0.0.1:4000/x"));
}

}  // namespace
}  // namespace tiru
