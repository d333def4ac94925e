/*
 * Checks the command `save_dialog_native` from its JSON arguments to its reply. A fake set of
 * native windows records each call as text and gives a prepared answer, so the tests see both what
 * the panel was asked and what becomes of its answer: a chosen path is the value, a cancel is
 * null, and a failure is the error text.
 */
#include "app/windows/save_panel.h"

#include <gtest/gtest.h>

#include "fake_native_windows.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using testing::CommandHarness;
using testing::FakeNativeWindows;

TEST(SavePanel, AnswersWhatThePanelAnswered) {
  struct Case {
    const char* name;
    Json args;
    // Holds a path, nullopt for a cancel, or an error text; a cancel is a success without a path.
    NativeWindows::SavePanelOutcome panel;
    std::string shown;
    Json value;
    std::string error;
  };
  const Case cases[] = {
      {"chosen", Json{{"defaultName", "a.md"}, {"dir", "/docs"}}, std::optional<std::string>("/docs/b.md"),
       "save panel [a.md] in [/docs]", "/docs/b.md", ""},
      {"cancelled", Json{{"defaultName", "a.md"}}, std::nullopt, "save panel [a.md] in [(none)]", nullptr, ""},
      {"empty name kept, null folder", Json{{"defaultName", ""}, {"dir", nullptr}}, std::nullopt,
       "save panel [] in [(none)]", nullptr, ""},
      {"empty folder counts as none", Json{{"defaultName", "x.tar.gz"}, {"dir", ""}}, std::nullopt,
       "save panel [x.tar.gz] in [(none)]", nullptr, ""},
      {"a folder that does not exist is passed on", Json{{"defaultName", "a"}, {"dir", "/no/such"}}, std::nullopt,
       "save panel [a] in [/no/such]", nullptr, ""},
      {"panel failed", Json{{"defaultName", "a"}}, std::unexpected("URL 无路径"), "save panel [a] in [(none)]", nullptr,
       "URL 无路径"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNativeWindows windows;
    windows.save_answer = c.panel;
    // Declared after `windows`, so it is destroyed first and the fake outlives its installation.
    ScopedNativeWindows installed(windows);
    CommandHarness h;
    auto reply = h.call("save_dialog_native", c.args);
    // Compares the whole call list, so a second panel would fail the case too.
    EXPECT_EQ(windows.calls, std::vector<std::string>{c.shown});
    EXPECT_EQ(reply->error, c.error);
    EXPECT_EQ(reply->value, c.value);
  }
}

TEST(SavePanel, BadArgumentsShowNoPanel) {
  FakeNativeWindows windows;
  ScopedNativeWindows installed(windows);
  CommandHarness h;
  EXPECT_EQ(h.call("save_dialog_native", Json{{"dir", "/x"}})->error,
            "invalid args `defaultName` for command `save_dialog_native`: command save_dialog_native missing required "
            "key defaultName");
  // A missing, null or empty folder counts as none, but a value of the wrong type is refused.
  EXPECT_EQ(h.call("save_dialog_native", Json{{"defaultName", "a"}, {"dir", 5}})->error,
            "invalid args `dir` for command `save_dialog_native`: invalid type: integer `5`, expected a string");
  // Both calls must fail on their arguments before a panel is shown.
  EXPECT_TRUE(windows.calls.empty());
}

}  // namespace
}  // namespace tiru
