// Main-thread commands that answer after their call has returned.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/command_binding.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

using testing::CommandHarness;
using Answer = std::function<void(std::expected<std::string, std::string>)>;

// The answer waits for the main loop, as a dialog's response does.
MainContext* loop = nullptr;

// Captures copies, since the lambda runs from the loop after this call has returned and the
// caller's text may be gone by then.
void echo_later(const std::string& text, Answer answer) {
  loop->post([text, answer] { answer(text + "!"); });
}

void fail_later(const std::string& text, Answer answer) {
  loop->post([text, answer] { answer(std::unexpected("no " + text)); });
}

// Answers before returning, without the loop. The test expects "hi", so the first answer counts
// and "again" is dropped.
void answer_twice(const std::string& text, Answer answer) {
  answer(text);
  answer("again");
}

// The posted answer is still queued when the exception leaves. The test expects the exception's
// error as the reply, so the later answer must have no effect.
void throw_after_handing_on(const std::string& text, Answer answer) {
  loop->post([text, answer] { answer(text); });
  throw std::runtime_error("late failure");
}

void throw_before(const std::string&, Answer) { throw std::runtime_error("broken"); }

// Every command here takes one required string under the key "text", which the missing-key check
// at the end relies on.
CommandRow later_row(const char* name, void (*fn)(const std::string&, Answer)) {
  return command_answered_later(name, fn, arg::string("text"));
}

TEST(DeferredReply, AnswersOnceFromTheLoop) {
  CommandHarness h({later_row("echo_later", echo_later), later_row("fail_later", fail_later),
                    later_row("answer_twice", answer_twice), later_row("throw_after", throw_after_handing_on),
                    later_row("throw_before", throw_before)});
  // Must be set before the first call, because the functions above post through this pointer.
  loop = &h.main;
  struct Case {
    const char* command;
    Json value;
    std::string error;
  };
  const Case cases[] = {
      {"echo_later", "hi!", ""},
      {"fail_later", nullptr, "no hi"},
      {"answer_twice", "hi", ""},
      {"throw_after", nullptr, "command throw_after failed: late failure"},
      {"throw_before", nullptr, "command throw_before failed: broken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto reply = h.call(c.command, Json{{"text", "hi"}});  // throws when answered twice
    EXPECT_EQ(reply->error, c.error);
    EXPECT_EQ(reply->value, c.value);
  }
  // Decoding fails before the function can run, so the error reply comes from the binding and not
  // from echo_later.
  auto undecoded = h.call("echo_later", Json::object());
  EXPECT_EQ(undecoded->error,
            "invalid args `text` for command `echo_later`: command echo_later missing required key text");
  // The harness that owns this loop is destroyed on return, so the pointer must not outlive it.
  loop = nullptr;
}

}  // namespace
}  // namespace tiru
