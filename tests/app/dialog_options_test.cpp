/*
 * Checks how the JSON that a page sends becomes options for file and message dialogs, and how
 * chosen paths become the JSON answer. No dialog is opened: the functions under test turn plain
 * values into other plain values. Reading yields either complete options with defaults filled in
 * or an error that names the option at fault.
 */
#include "app/windows/dialog_options.h"

#include <gtest/gtest.h>

namespace tiru {
namespace {

TEST(DialogOptions, FileDialogOptionsAsThePageSendsThem) {
  // `directory` is sent as null and must read as false, just as if it had been left out.
  auto options = file_dialog_options(Json{
      {"options",
       {{"title", "Pick"},
        {"defaultPath", "/docs"},
        {"multiple", true},
        {"directory", nullptr},
        {"filters", {{{"name", "All"}, {"extensions", {"*"}}}, {{"name", "Text"}, {"extensions", {"md", "txt"}}}}}}}});
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->title, "Pick");
  EXPECT_EQ(options->default_path, "/docs");
  EXPECT_TRUE(options->multiple);
  EXPECT_FALSE(options->directory);
  ASSERT_EQ(options->filters.size(), 2u);
  EXPECT_EQ(options->filters[1].extensions, (std::vector<std::string>{"md", "txt"}));

  // With no `options` key at all the defaults apply, so a page may call without arguments.
  auto none = file_dialog_options(Json::object());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->multiple);
  EXPECT_TRUE(none->filters.empty());
}

TEST(DialogOptions, MalformedOptionsAreRefusedWithTheirName) {
  // The error names the innermost option that is wrong, and a fault inside one filter is reported
  // for `filters` as a whole.
  const std::pair<Json, const char*> file_cases[] = {
      {Json{{"options", 5}}, "invalid dialog option `options`: expected an object"},
      {Json{{"options", {{"multiple", "yes"}}}}, "invalid dialog option `multiple`: expected a boolean"},
      {Json{{"options", {{"title", 1}}}}, "invalid dialog option `title`: expected a string"},
      {Json{{"options", {{"filters", {{{"name", "A"}}}}}}},
       "invalid dialog option `filters`: expected a list of {name, extensions}"},
      {Json{{"options", {{"filters", {{{"name", "A"}, {"extensions", {1}}}}}}}},
       "invalid dialog option `filters`: expected a list of {name, extensions}"},
  };
  for (const auto& [args, error] : file_cases) EXPECT_EQ(file_dialog_options(args).error(), error) << args;

  // `message` is the one option here that must be present; `kind` and `buttons` fail for a value
  // outside their fixed lists.
  const std::pair<Json, const char*> message_cases[] = {
      {Json{{"title", "x"}}, "invalid dialog option `message`: expected a string"},
      {Json{{"message", "m"}, {"kind", "fatal"}},
       "invalid dialog option `kind`: expected one of \"info\", \"warning\", \"error\""},
      {Json{{"message", "m"}, {"buttons", "yes"}},
       "invalid dialog option `buttons`: expected one of \"ok\", \"ok_cancel\", \"yes_no\""},
  };
  for (const auto& [args, error] : message_cases) EXPECT_EQ(message_dialog_options(args).error(), error) << args;
}

TEST(DialogOptions, MessageBoxesForMessageAskAndConfirm) {
  using Buttons = MessageDialogOptions::Buttons;
  auto ask = message_dialog_options(Json{{"message", "Go on?"}, {"title", "T"}, {"kind", "warning"}, {"buttons", "yes_no"}});
  ASSERT_TRUE(ask) << ask.error();
  EXPECT_EQ(ask->message, "Go on?");
  EXPECT_EQ(ask->kind, MessageDialogOptions::Kind::warning);
  EXPECT_EQ(ask->buttons, Buttons::yes_no);
  // Without `buttons` the box gets a single OK.
  EXPECT_EQ(message_dialog_options(Json{{"message", "Hi"}})->buttons, Buttons::ok);
}

// Letters become a pair in brackets, digits stay as they are and a leading dot is not doubled:
// `.3dm` gives `*.3[dD][mM]`. A lone `*` stays bare, so it also matches names without an
// extension.
TEST(DialogOptions, ExtensionPatternsMatchAnyLetterCase) {
  EXPECT_EQ(extension_pattern("md"), "*.[mM][dD]");
  EXPECT_EQ(extension_pattern(".3dm"), "*.3[dD][mM]");
  EXPECT_EQ(extension_pattern("*"), "*");
}

// The answer's shape depends on the `multiple` flag: a list when it is set, a single string when
// it is not. An empty choice gives null even with the flag set, not an empty list.
TEST(DialogOptions, OpenAnswers) {
  EXPECT_EQ(open_dialog_answer({}, true), nullptr);
  EXPECT_EQ(open_dialog_answer({"/a"}, false), "/a");
  EXPECT_EQ(open_dialog_answer({"/a", "/b"}, true), (Json{"/a", "/b"}));
}

}  // namespace
}  // namespace tiru
