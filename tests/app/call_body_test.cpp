#include "app/bridge/call_body.h"

#include <gtest/gtest.h>

#include <string>

namespace tiru {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(CallBody, JsonNestingIsLimitedBeforeItIsParsed) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool deeper;
  };
  const std::vector<Case> cases{
      {nested(3), 3, false},
      {nested(4), 3, true},
      {"{\"a\":[{\"b\":1}]}", 3, false},
      {"{\"a\":[{\"b\":[1]}]}", 3, true},
      {"[\"[[[[[[\"]", 2, false},       // brackets inside strings do not count
      {"[\"\\\"[[[[\"]", 2, false},      // nor after an escaped quote
      {"]]]]" + nested(3), 3, false},   // stray closers do not lend depth
      {nested(65000), kMaxJsonDepth, true},
  };
  for (const auto& c : cases) EXPECT_EQ(json_nests_deeper_than(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
}

TEST(CallBody, PayloadsAndRefusals) {
  auto deep = call_payload(false, bytes_of(nested(65000)));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().status, 400u);
  EXPECT_EQ(deep.error().text, "the call's arguments nest deeper than 512 levels");
  EXPECT_TRUE(call_payload(false, bytes_of(nested(kMaxJsonDepth))));

  auto broken = call_payload(false, bytes_of("{\"a\":"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().text, "the call's arguments are not valid JSON");
  EXPECT_EQ(std::get<Json>(*call_payload(false, {})), Json::object());
  EXPECT_EQ(std::get<Bytes>(*call_payload(true, Bytes{1, 2})), (Bytes{1, 2}));

  EXPECT_TRUE(is_raw_call_body("application/octet-stream"));
  EXPECT_FALSE(is_raw_call_body("application/json"));
  EXPECT_EQ(call_body_too_large(call_body_limit(true)).status, 413u);
  EXPECT_EQ(call_body_too_large(call_body_limit(true)).text, "the call's body is larger than 1024 MiB");
  EXPECT_EQ(call_body_too_large(call_body_limit(false)).text, "the call's body is larger than 512 MiB");
}

}  // namespace
}  // namespace tiru
