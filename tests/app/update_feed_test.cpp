#include "app/updater/update_feed.h"

#include <gtest/gtest.h>

#include "app/updater/semantic_version.h"

namespace tiru::updater {
namespace {

TEST(UpdateFeed, FormsAndAnswers) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* offered;  // version offered, "" for none, nullptr for an error
    const char* url_or_error;
  } cases[] = {
      {"204 means none", 204, "", "", ""},
      {"top-level url", 200, R"({"version":"0.9.27","url":"https://h/p.zip","signature":"c2ln"})", "0.9.27",
       "https://h/p.zip"},
      {"a leading v", 200, R"({"version":"v1.0.0","url":"https://h/p.zip","signature":"c2ln"})", "1.0.0", "https://h/p.zip"},
      {"the bundle key before the plain one", 200,
       R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h/plain","signature":"a"},
          "linux-x86_64-bundle":{"url":"https://h/bundle","signature":"b"}}})",
       "1.0.0", "https://h/bundle"},
      {"the plain key alone", 200,
       R"({"version":"1.0.0","platforms":{"darwin-x86_64":{"url":"https://h/mac","signature":"a"},
          "linux-x86_64":{"url":"https://h/plain","signature":"b"}}})",
       "1.0.0", "https://h/plain"},
      {"same version", 200, R"({"version":"0.9.26","url":"https://h/p.zip","signature":"c2ln"})", "", ""},
      {"older version", 200, R"({"version":"0.9.3","url":"https://h/p.zip","signature":"c2ln"})", "", ""},
      {"pre-release of the same version", 200, R"({"version":"0.9.26-rc.1","url":"https://h/p","signature":"s"})", "",
       ""},
      {"no package for this platform", 200,
       R"({"version":"1.0.0","platforms":{"darwin-x86_64":{"url":"https://h/mac","signature":"a"}}})", nullptr,
       "no package for linux-x86_64"},
      {"http package", 200, R"({"version":"1.0.0","url":"http://h/p.zip","signature":"s"})", nullptr, "https only"},
      {"no signature", 200, R"({"version":"1.0.0","url":"https://h/p.zip"})", nullptr, "url or signature"},
      {"bad JSON", 200, "<html>captive portal</html>", nullptr, "error decoding"},
      {"a JSON array", 200, "[]", nullptr, "error decoding"},
      {"no version", 200, R"({"url":"https://h/p.zip","signature":"s"})", nullptr, "\"version\""},
      {"a version that is not semantic", 200, R"({"version":"1.0","url":"https://h/p","signature":"s"})", nullptr,
       "\"version\""},
      {"status 404", 404, "missing", nullptr, "status 404"},
      {"over 1 MiB", 200, R"({"version":"1.0.0","notes":")" + std::string(kFeedLimit, 'n') + R"("})", nullptr,
       "response body is over 1 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = read_feed(c.status, c.body, "0.9.26");
    if (!c.offered) {
      ASSERT_FALSE(answer.has_value());
      EXPECT_NE(answer.error().find(c.url_or_error), std::string::npos) << answer.error();
      continue;
    }
    ASSERT_TRUE(answer.has_value()) << answer.error();
    ASSERT_EQ(answer->has_value(), *c.offered != 0);
    if (!*answer) continue;
    EXPECT_EQ((*answer)->version, c.offered);
    EXPECT_EQ((*answer)->current_version, "0.9.26");
    EXPECT_EQ((*answer)->url, c.url_or_error);
  }
}

TEST(UpdateFeed, OnlyTheTestBuildTakesHttpPackages) {
  std::string body = R"({"version":"1.0.0","url":"http://127.0.0.1:9/p.zip","signature":"s","notes":"n"})";
  auto answer = read_feed(200, body, "0.9.26", PackageSchemes::http_too);
  ASSERT_TRUE(answer.has_value() && answer->has_value());
  EXPECT_EQ((*answer)->notes, "n");
  EXPECT_EQ((*answer)->raw.at("url"), "http://127.0.0.1:9/p.zip");
}

TEST(SemanticVersionOrder, FollowsPrecedence) {
  const char* ascending[] = {"0.9.3", "0.9.26-alpha", "0.9.26-alpha.1", "0.9.26-alpha.beta", "0.9.26-beta.2",
                             "0.9.26-beta.11", "0.9.26-rc.1", "0.9.26", "0.10.0", "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    SCOPED_TRACE(ascending[i]);
    auto lower = SemanticVersion::parse(ascending[i]), higher = SemanticVersion::parse(ascending[i + 1]);
    ASSERT_TRUE(lower && higher);
    EXPECT_LT(*lower, *higher);
  }
  EXPECT_EQ(*SemanticVersion::parse("1.0.0+build.7"), *SemanticVersion::parse("1.0.0"));
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.0-", "1.0.0-01", "a.b.c", "1.0.0+"})
    EXPECT_FALSE(SemanticVersion::parse(bad).has_value()) << bad;
}

}  // namespace
}  // namespace tiru::updater
