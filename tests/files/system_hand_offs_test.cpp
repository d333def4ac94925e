// Hand-offs to the desktop go through a fake launcher here: nothing is started.
#include "app/desktop/system_hand_offs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/desktop/system_launcher.h"
#include "app/desktop/system_launcher_gio.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using testing::CommandHarness;

// Takes the desktop's place while a ScopedSystemLauncher holds it: it keeps what it is asked for
// in call order and returns answer, so a test sees both what the commands pass on and how they
// treat a failure.
class FakeLauncher : public SystemLauncher {
 public:
  std::expected<void, std::string> reveal(const std::string& path) override {
    revealed.push_back(path);
    return answer;
  }
  std::expected<void, std::string> open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return answer;
  }

  // A default std::expected<void, ...> holds success, so launches work unless a test sets an
  // error.
  std::expected<void, std::string> answer;
  std::vector<std::string> revealed, opened;
};

// An unknown command becomes a plain text, which matches no expected reply, so the comparison
// fails instead of an absent reply being read.
Json answer(CommandHarness& h, const std::string& name, Json args) {
  auto reply = h.call(name, std::move(args));
  if (!reply) return "unknown command";
  if (reply->is_error()) return Json{{"error", reply->error}};
  return reply->value;
}

// A path is passed on even if it looks like an option or names nothing. A NUL is refused before
// the launcher is asked, so the count stays at three.
TEST(SystemHandOffs, RevealPassesThePathAsItIs) {
  FakeLauncher fake;
  ScopedSystemLauncher scoped(fake);
  CommandHarness h;
  for (const char* path : {"-R", "/no/such/file", "with space/and;semicolon"})
    EXPECT_EQ(answer(h, "reveal_in_finder", {{"path", path}}), nullptr) << path;
  EXPECT_EQ(fake.revealed, (std::vector<std::string>{"-R", "/no/such/file", "with space/and;semicolon"}));
  EXPECT_EQ(answer(h, "reveal_in_finder", {{"path", std::string("a\0b", 3)}}),
            (Json{{"error", "path contains a NUL character"}}));
  EXPECT_EQ(fake.revealed.size(), 3u);
}

// The scheme is compared without regard to case and must start the text, so a leading space or
// dash is refused. Accepted links go on unchanged, space and capitals included.
TEST(SystemHandOffs, OpenExternalTakesWebAndMailLinksOnly) {
  FakeLauncher fake;
  ScopedSystemLauncher scoped(fake);
  CommandHarness h;
  const std::vector<std::string> openable{"https://example.org/a?b=c d", "HTTP://example.org", "mailto:a@example.org"};
  for (const auto& url : openable) EXPECT_EQ(answer(h, "open_external", {{"url", url}}), nullptr) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "data:text/html,x",
                          "ftp://example.org", "-https://example.org", " https://example.org", "https", ""})
    EXPECT_EQ(answer(h, "open_external", {{"url", url}}), (Json{{"error", kRefusedLink}})) << url;
  EXPECT_EQ(fake.opened, openable);
}

TEST(SystemHandOffs, ALauncherThatCannotStartAnswersItsText) {
  FakeLauncher fake;
  fake.answer = std::unexpected("no program opens this");
  ScopedSystemLauncher scoped(fake);
  CommandHarness h;
  EXPECT_EQ(answer(h, "open_external", {{"url", "https://example.org"}}), (Json{{"error", "no program opens this"}}));
  EXPECT_EQ(answer(h, "reveal_in_finder", {{"path", "/tmp"}}), (Json{{"error", "no program opens this"}}));
}

TEST(SystemHandOffs, SandboxRememberPathRemembersNothing) {
  CommandHarness h;
  EXPECT_EQ(answer(h, "sandbox_remember_path", {{"path", "/home"}}), nullptr);
}

// A relative path is first made absolute, which puts a slash before -R. An unescaped # would start
// a fragment and cut the path short. The expected text takes the current folder as it is, so the
// test has to run where that path needs no escapes.
TEST(SystemHandOffs, TheFileManagerGetsAFileUriNeverAnOption) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(file_uri_for_path("-R"), "file://" + cwd + "/-R");
  EXPECT_EQ(file_uri_for_path("/tmp/a b#c"), "file:///tmp/a%20b%23c");
}

}  // namespace
}  // namespace tiru
