/*
 * Checks how the body of a bridge call becomes arguments: the content type picks a kind, the kind
 * sets a size limit, `call_payload` turns the bytes into a payload or an error with an HTTP
 * status, and `decode_arg` takes single arguments out of that payload. Nesting is measured on the
 * raw text before parsing, so very deep input is turned away without reaching the parser. Error
 * texts are compared word for word, so changing one means changing it here too.
 */
#include "app/bridge/call_body.h"

#include <gtest/gtest.h>

#include <string>

namespace tiru {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// `nested(3)` is `[[[]]]`, which is valid JSON, so a refusal of such text can come from its depth
// alone.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(CallBody, JsonNestingIsLimitedBeforeItIsParsed) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool deeper;
  };
  // The limit itself is still allowed: depth 3 passes a limit of 3 and depth 4 does not. Objects
  // and arrays count together, so `{"a":[{"b":[1]}]}` has depth 4.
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
  // The message is cut to 40 characters because the longest text here has 130000.
  for (const auto& c : cases) EXPECT_EQ(json_nests_deeper_than(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
}

TEST(CallBody, PayloadsAndRefusals) {
  using enum CallBodyKind;
  auto deep = call_payload(json, bytes_of(nested(65000)));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().status, 400u);
  EXPECT_EQ(deep.error().text, "the call's arguments nest deeper than 512 levels");
  // Exactly the permitted depth must also get through the parser, not just through the depth
  // check.
  EXPECT_TRUE(call_payload(json, bytes_of(nested(kMaxJsonDepth))));

  auto broken = call_payload(json, bytes_of("{\"a\":"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().text, "the call's arguments are not valid JSON");
  // An empty body counts as an empty object, so a call without arguments need not send `{}`.
  EXPECT_EQ(std::get<Json>(*call_payload(json, {})), Json::object());
  EXPECT_EQ(std::get<Bytes>(*call_payload(raw, Bytes{1, 2})), (Bytes{1, 2}));

  EXPECT_EQ(call_body_kind("application/octet-stream"), raw);
  EXPECT_EQ(call_body_kind("application/x-tiru-parts"), parts);
  EXPECT_EQ(call_body_kind("application/json"), json);
  EXPECT_EQ(call_body_too_large(call_body_limit(raw)).status, 413u);
  EXPECT_EQ(call_body_too_large(call_body_limit(parts)).text, "the call's body is larger than 1024 MiB");
  EXPECT_EQ(call_body_too_large(call_body_limit(json)).text, "the call's body is larger than 512 MiB");
}

// Builds the layout of a parted body: the JSON text, one NUL, then the raw bytes. JSON does not
// allow a raw NUL in its text, so the first one marks the split even when the parts contain zeros
// of their own.
Bytes parted_body(std::string_view args, const Bytes& parts) {
  Bytes body = bytes_of(args);
  body.push_back(0);
  body.insert(body.end(), parts.begin(), parts.end());
  return body;
}

// Byte arguments beside their JSON: each names its slice of the parts, which may hold NUL bytes.
TEST(CallBody, PartedBytesArguments) {
  struct Case {
    std::string args;
    std::expected<Bytes, std::string> data;
  };
  // A `$bytes` pair is an offset and a length: `[3,2]` takes the last two of these five bytes, 0
  // and 255. `[5,0]` starts right at the end and is a valid empty slice, while `[4,2]` would end
  // at 6. With the largest 64-bit offset, adding the length 2 would wrap round to 1, so that row
  // guards against a bounds check that simply adds the two.
  const Bytes parts{0, 1, 2, 0, 255};
  const std::vector<Case> cases{
      {R"({"path":"/a","data":{"$bytes":[0,5]}})", parts},
      {R"({"path":"/a","data":{"$bytes":[3,2]}})", Bytes{0, 255}},
      {R"({"path":"/a","data":{"$bytes":[5,0]}})", Bytes{}},
      {R"({"path":"/a","data":[7,8]})", Bytes{7, 8}},
      {R"({"path":"/a","data":{"$bytes":[4,2]}})",
       std::unexpected("invalid args `data` for command `w`: 2 bytes at 4 lie outside the call's 5 bytes of parts")},
      {R"({"path":"/a","data":{"$bytes":[18446744073709551615,2]}})",
       std::unexpected("invalid args `data` for command `w`: 2 bytes at 18446744073709551615 lie outside the "
                       "call's 5 bytes of parts")},
      {R"({"path":"/a","data":{"$bytes":[-1,2]}})",
       std::unexpected("invalid args `data` for command `w`: invalid type: map, expected a sequence")},
      {R"({"path":"/a","data":{"other":1}})",
       std::unexpected("invalid args `data` for command `w`: invalid type: map, expected a sequence")},
  };
  const std::string command = "w", window = "main";
  for (const auto& c : cases) {
    auto payload = call_payload(CallBodyKind::parts, parted_body(c.args, parts));
    ASSERT_TRUE(payload) << c.args;
    const CallSource call{command, *payload, nullptr, window};
    EXPECT_EQ(std::get<std::string>(*decode_arg(arg::string("path"), call)), "/a");
    auto data = decode_arg(arg::bytes("data"), call);
    // The expected value also selects the branch: a row holds either the bytes or the exact error
    // text.
    if (c.data) {
      ASSERT_TRUE(data) << c.args << ": " << data.error().text;
      EXPECT_EQ(std::get<Bytes>(*data), *c.data) << c.args;
    } else {
      ASSERT_FALSE(data) << c.args;
      EXPECT_EQ(data.error().text, c.data.error()) << c.args;
    }
  }

  // A plain JSON body has no parts to point into.
  auto plain = call_payload(CallBodyKind::json, bytes_of(R"({"data":{"$bytes":[0,1]}})"));
  const CallSource call{command, *plain, nullptr, window};
  EXPECT_FALSE(decode_arg(arg::bytes("data"), call));

  // Without the NUL there is no telling where the JSON ends, so the whole call is refused even
  // though its text is valid JSON.
  auto unterminated = call_payload(CallBodyKind::parts, bytes_of(R"({"data":{"$bytes":[0,1]}})"));
  ASSERT_FALSE(unterminated);
  EXPECT_EQ(unterminated.error().status, 400u);
  EXPECT_EQ(unterminated.error().text, "the call's arguments are not followed by their byte parts");
  // The depth limit holds for the JSON half of a parted body as well; the parts are empty here,
  // but the separator is still present.
  auto deep = call_payload(CallBodyKind::parts, parted_body(nested(65000), {}));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().status, 400u);
}

}  // namespace
}  // namespace tiru
