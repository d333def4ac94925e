/*
 * Sends commands through the harness and checks how arguments are decoded, where a command runs
 * and what answer comes back. Some tests use the harness's default commands, others hand it rows
 * of their own with small handlers. A command that needs shared state finds it through
 * h.app.states(), so a test must manage that state before the call. The last two tests cover which
 * windows may call a command and which rows a table refuses.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "app/windows/app_menu_items.h"
#include "app/desktop/pending_open.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using testing::CommandHarness;

struct DecodeCase {
  const char* command;
  // Either JSON or raw bytes; one row sends bytes to a command that looks up a key.
  Payload payload;
  const char* error;
};

TEST(CommandDispatch, RefusesBadArgumentsWithExactTexts) {
  // Several values sit just outside their type: 4294967296 is one more than a u32 holds, and 256
  // one more than a u8. A base64 string is no substitute for the array of bytes, and 2.5 is not
  // rounded. The texts name the argument as the caller spells it, maxDepth and not a C++ name.
  const DecodeCase cases[] = {
      {"read_text_file", Json::object(),
       "invalid args `path` for command `read_text_file`: command read_text_file missing required key path"},
      {"list_dir_deep", Json{{"path", "/tmp"}, {"maxDepth", -1}},
       "invalid args `maxDepth` for command `list_dir_deep`: invalid value: integer `-1`, expected u32"},
      {"list_dir_deep", Json{{"path", "/tmp"}, {"maxDepth", 4294967296ULL}},
       "invalid args `maxDepth` for command `list_dir_deep`: invalid value: integer `4294967296`, expected u32"},
      {"list_dir_deep", Json{{"path", "/tmp"}, {"maxFiles", 2.5}},
       "invalid args `maxFiles` for command `list_dir_deep`: invalid type: floating point `2.5`, expected usize"},
      {"write_binary_file", Json{{"path", "/tmp/x"}, {"data", {0, 256}}},
       "invalid args `data` for command `write_binary_file`: invalid value: integer `256`, expected u8"},
      {"write_binary_file", Json{{"path", "/tmp/x"}, {"data", "AAE="}},
       "invalid args `data` for command `write_binary_file`: invalid type: string \"AAE=\", expected a sequence"},
      {"set_titlebar_theme", Json{{"dark", "true"}},
       "invalid args `dark` for command `set_titlebar_theme`: invalid type: string \"true\", expected a boolean"},
      {"read_text_file", Json{{"path", 5}},
       "invalid args `path` for command `read_text_file`: invalid type: integer `5`, expected a string"},
      {"stat_files", Json{{"paths", {"a", nullptr}}},
       "invalid args `paths` for command `stat_files`: invalid type: null, expected a string"},
      {"read_office_range", Json{{"path", "/x"}, {"offset", 0}},
       "invalid args `length` for command `read_office_range`: command read_office_range missing required key "
       "length"},
      {"read_text_file", Bytes{1, 2, 3},
       "invalid args `path` for command `read_text_file`: command read_text_file expected a value for key path but "
       "the IPC call used a bytes payload"},
      {"set_menu_labels", Json{{"labels", Json::array({"a", "b"})}},
       "invalid args `labels` for command `set_menu_labels`: invalid length 2, expected 13 strings"},
  };
  CommandHarness h;
  // Managed up front, so that a missing-state error cannot take the place of the argument error a
  // row expects.
  h.app.states().manage(std::make_shared<AppMenuItems>());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto reply = h.call(c.command, c.payload);
    // The reply is optional; this stops a row without an answer before it is read.
    ASSERT_TRUE(reply);
    ASSERT_TRUE(reply->is_error());
    EXPECT_EQ(reply->error, c.error);
  }
}

TEST(CommandDispatch, DecodesOptionalAndUnnamedKeys) {
  // The handler gets its values in the order of this list, so a[1] is maxDepth and a[3] is data.
  // Each std::get must name the exact type its spec yields: a 32-bit optional for opt_u32, a
  // 64-bit one for opt_size.
  CommandRow row{"probe",
                 {arg::string("path"), arg::opt_u32("maxDepth"), arg::opt_size("maxFiles"), arg::bytes("data")},
                 RunMode::main,
                 [](std::vector<ArgValue>& a) {
                   auto depth = std::get<std::optional<std::uint32_t>>(a[1]);
                   auto files = std::get<std::optional<std::uint64_t>>(a[2]);
                   return Reply::of_json(Json{{"depth", depth ? Json(*depth) : Json(nullptr)},
                                              {"files", files ? Json(*files) : Json(nullptr)},
                                              {"bytes", std::get<Bytes>(a[3])}});
                 }};
  CommandHarness h({row});
  // An explicit null for maxDepth and the absent maxFiles both arrive as an empty optional, and
  // the key other, which no spec names, is ignored.
  auto reply = h.call("probe", Json{{"path", "/p"}, {"maxDepth", nullptr}, {"data", {0, 255}}, {"other", true}});
  ASSERT_FALSE(reply->is_error()) << reply->error;
  EXPECT_EQ(reply->value, (Json{{"depth", nullptr}, {"files", nullptr}, {"bytes", {0, 255}}}));
}

// Names must match exactly, including case, and the answer repeats the name as it was sent.
TEST(CommandDispatch, UnknownAndCaseDifferentNamesAreNotRecognised) {
  CommandHarness h;
  EXPECT_EQ(h.call("x")->error, "Command x not found");
  EXPECT_EQ(h.call("Read_Text_File", Json{{"path", "/x"}})->error, "Command Read_Text_File not found");
}

TEST(CommandDispatch, InjectedStateMustBeManaged) {
  CommandHarness h;
  // No PendingOpen is managed here, so the call must end in an error that names the command
  // instead of reaching its handler.
  auto reply = h.call("take_pending_open");
  EXPECT_EQ(reply->error,
            "state not managed for field `state` on command `take_pending_open`. You must call `.manage()` before "
            "using this command");
}

TEST(CommandDispatch, TakePendingOpenIgnoresWhateverIsSent) {
  CommandHarness h;
  auto pending = std::make_shared<PendingOpen>();
  // The test keeps its own shared pointer, so it can still append after handing the state over.
  h.app.states().manage(pending);
  pending->append({"/a.md", "/b c.md"});
  EXPECT_EQ(h.call("take_pending_open", Json{{"junk", 1}})->value, (Json{"/a.md", "/b c.md"}));
  // The first call took the paths out, so this one finds none. Neither the unknown key nor an
  // array in place of an object is an error for a command that reads no arguments.
  EXPECT_EQ(h.call("take_pending_open", Json::array())->value, Json::array());
}

Reply throws(std::vector<ArgValue>&) { throw std::runtime_error("boom"); }

TEST(CommandDispatch, AThrowingCommandAnswersAnErrorAndNothingElseBreaks) {
  // An exception becomes an error that names the command, on the main thread and in the pool
  // alike. A row with a fallback reply answers that instead, as a success, so the caller never
  // sees boom. The call to pool_ok comes last to show that the pool still works after two throwing
  // tasks.
  CommandHarness h({
      {"main_throws", {}, RunMode::main, throws},
      {"pool_throws", {}, RunMode::task_pool, throws},
      {"pool_throws_with_fallback", {}, RunMode::task_pool, throws, Reply::of_json(Json::array())},
      {"pool_ok",
       {arg::string("s")},
       RunMode::task_pool,
       [](std::vector<ArgValue>& a) { return Reply::of_json(std::get<std::string>(a[0]) + "!"); }},
  });
  EXPECT_EQ(h.call("main_throws")->error, "command main_throws failed: boom");
  EXPECT_EQ(h.call("pool_throws")->error, "command pool_throws failed: boom");
  auto fallback = h.call("pool_throws_with_fallback");
  EXPECT_FALSE(fallback->is_error());
  EXPECT_EQ(fallback->value, Json::array());
  EXPECT_EQ(h.call("pool_ok", Json{{"s", "ok"}})->value, "ok!");
}

TEST(CommandDispatch, PoolCommandsAnswerOnTheMainContext) {
  auto main_thread = std::this_thread::get_id();
  // A default id belongs to no thread, so answered_on doubles as the sign that no answer has come
  // yet.
  std::thread::id ran_on, answered_on;
  CommandHarness h({{"where", {}, RunMode::task_pool, [&](std::vector<ArgValue>&) {
                       ran_on = std::this_thread::get_id();
                       return Reply::of_json(nullptr);
                     }}});
  // Calls the table directly because the reply callback itself has to record its thread.
  h.table.invoke(
      CommandCall{"where", Json::object(), "main", [&](Reply) { answered_on = std::this_thread::get_id(); }});
  // The answer arrives only while the main context is pumped. The handler sets ran_on before it
  // replies, so waiting for answered_on covers both, and the test does not go on while a task may
  // still write to its locals.
  ASSERT_TRUE(h.main.pump_until([&] { return answered_on != std::thread::id(); }));
  EXPECT_NE(ran_on, main_thread);
  EXPECT_EQ(answered_on, main_thread);
}

// The framework's commands run only for the windows the configuration grants them to; the
// program's own commands run for every window.
TEST(CommandDispatch, FrameworkCommandsRunOnlyForGrantedWindows) {
  std::vector<CommandRow> rows = {
      command(
          framework_command_name("app", "version"), RunMode::main,
          [](const WindowLabel& window) { return window.label; }, arg::window()),
      command("host_arch", RunMode::main, [] { return std::string("x86_64"); }),
  };
  // Only the version row is bound to grants; host_arch keeps its default and answers the agent
  // window although no grant names it.
  rows[0].callers = Callers::granted_windows;
  // Grants version to each window and the dialog to main alone; other commands get nothing.
  Grants grants = [](std::string_view command, std::string_view window) {
    return command == "plugin:app|version" || (command == "plugin:dialog|open" && window == "main");
  };
  CommandHarness h(std::move(rows), grants);
  // The grant is checked before the command is looked up. The dialog has no row here, yet agent
  // hears that it is not allowed and only main, which holds the grant, hears that it is not
  // available. The version command also takes its answer from the calling window, and refuses a
  // bytes payload even though it reads no keys.
  struct Case {
    const char* command;
    const char* window;
    Payload payload;
    Json value;
    // Empty when the call succeeds, to match the reply's empty error.
    const char* error;
  } cases[] = {
      {"plugin:app|version", "agent", Json::object(), "agent", ""},
      {"plugin:app|version", "main", Bytes{1}, nullptr, "plugin:app|version takes JSON arguments"},
      {"plugin:dialog|open", "agent", Json::object(), nullptr, "plugin:dialog|open not allowed for window agent"},
      {"plugin:dialog|open", "main", Json::object(), nullptr, "command plugin:dialog|open is not available yet"},
      {"plugin:shell|execute", "main", Json::object(), nullptr, "plugin:shell|execute not allowed for window main"},
      {"host_arch", "agent", Json::object(), "x86_64", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + c.window);
    auto reply = h.call(c.command, c.payload, c.window);
    EXPECT_EQ(reply->error, c.error);
    EXPECT_EQ(reply->value, c.value);
  }
}

TEST(CommandDispatch, OnlyFrameworkNamesAreGrantedPerWindow) {
  auto row = [](std::string name, Callers callers) {
    CommandRow made = command(std::move(name), RunMode::main, [] {});
    made.callers = callers;
    return made;
  };
  // A table with a wrong row throws while it is being built, before a call can reach it. A plain
  // name must not ask for grants, a plugin: name must not be open to every window, and no name may
  // appear twice.
  EXPECT_THROW(CommandHarness({row("host_arch", Callers::granted_windows)}), std::logic_error);
  EXPECT_THROW(CommandHarness({row("plugin:app|name", Callers::every_window)}), std::logic_error);
  EXPECT_THROW(CommandHarness({row("twice", Callers::every_window), row("twice", Callers::every_window)}),
               std::logic_error);
}

}  // namespace
}  // namespace tiru
