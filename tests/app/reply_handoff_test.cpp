/*
 * Checks a store that keeps a reply under a generated name until it is taken once or its lifetime
 * ends, and the paths that carry such names. The time is an argument, so expiry is tested without
 * waiting.
 */
#include "app/bridge/reply_handoff.h"

#include <gtest/gtest.h>

namespace tiru {
namespace {

TEST(ReplyHandoff, AReplyIsTakenOnceAndOnlyWhileFresh) {
  ReplyHandoff handoff;
  const auto now = ReplyHandoff::Clock::now();
  const std::string first = handoff.hold({"application/json", "[1]", {}}, now);
  const std::string second = handoff.hold({"application/octet-stream", "", Bytes{0, 255}}, now);
  EXPECT_NE(first, second);

  auto taken = handoff.take(second, now);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->content_type, "application/octet-stream");
  // Two comes from the bytes {0, 255}, not from the empty text; the leading zero does not end the
  // data.
  EXPECT_EQ(taken->size(), 2u);
  EXPECT_EQ(static_cast<const std::uint8_t*>(taken->data())[1], 255);
  EXPECT_FALSE(handoff.take(second, now)) << "a second fetch of the same name";
  EXPECT_FALSE(handoff.take("", now));
  EXPECT_FALSE(handoff.take(first.substr(1), now));

  // An age of exactly one lifetime already counts as expired.
  EXPECT_FALSE(handoff.take(first, now + kHandoffLifetime)) << "a reply nobody fetched in time";

  // Old replies are dropped when the next one is held, even if nobody asks for them.
  const std::string stale = handoff.hold({"application/json", "[2]", {}}, now);
  handoff.hold({"application/json", "[3]", {}}, now + kHandoffLifetime);
  // Asked with the original time, at which this reply would still be fresh, so only its removal by
  // the later hold explains the empty answer.
  EXPECT_FALSE(handoff.take(stale, now));
}

TEST(ReplyHandoff, PathsNameTheirReplyBelowTheSecret) {
  const std::string secret = "s3cret";
  EXPECT_EQ(handoff_path(secret, "abc"), "/s3cret/reply/abc");
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/s3cret/reply/abc", "abc"},
      {"/s3cret/reply/", std::nullopt},
      {"/s3cret/reply/a/b", std::nullopt},
      {"/s3cretx/reply/abc", std::nullopt},
      {"/s3cre/reply/abc", std::nullopt},
      {"/other/reply/abc", std::nullopt},
      {"/s3cret/%2Fhome%2Ffile.mp4", std::nullopt},
      {"s3cret/reply/abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(handoff_name_from_path(path, secret), name) << path;
  // With an empty secret this path would have the right shape, yet it must not match.
  EXPECT_EQ(handoff_name_from_path("//reply/abc", ""), std::nullopt);
}

}  // namespace
}  // namespace tiru
