#include "app/updater/updater_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/updater/package_install.h"
#include "loopback_feed.h"
#include "minisign_keys.h"
#include "support/command_harness.h"
#include "support/temp_dir.h"
#include "update_zip.h"

namespace tiru::updater {
namespace {

using testing::FeedResponse;
namespace fs = std::filesystem;

std::string flipped(std::string bytes) {
  bytes[bytes.size() / 2] ^= 0x01;
  return bytes;
}

// A bundle running 1.0.0, a key pair, a signed package of 1.1.0 and a loopback feed offering it.
class Updater : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string root = dir / "bundle";
  testing::MinisignPair pair{dir, "publisher"};
  testing::LoopbackFeed feed;
  testing::FakeApp app;
  std::string package;

  void SetUp() override {
    fs::create_directories(root + "/versions/1.0.0");
    testing::write_file(root + "/versions/1.0.0/bundle.json", R"({"version":"1.0.0"})");
    fs::create_directory_symlink("versions/1.0.0", root + "/current");
    testing::write_zip(dir / "package.zip", testing::bundle_members("1.1.0"));
    package = testing::read_file(dir / "package.zip");
    feed.answer("/package.zip", {200, package});
    offer("/package.zip", pair.sign(dir / "package.zip"));
  }
  void offer(const std::string& path, const std::string& signature, const std::string& version = "1.1.0") {
    feed.answer("/latest.json", {200, Json{{"version", version}, {"url", feed.url(path)}, {"signature", signature}}.dump()});
  }
  UpdaterState state(InstallKind kind = InstallKind::bundle, std::vector<std::string> endpoints = {}) {
    if (endpoints.empty()) endpoints = {feed.url("/latest.json")};
    Json settings{{"endpoints", endpoints}, {"pubkey", pair.configured_key()}, {"allowHttp", true}};
    return UpdaterState(updater_settings(settings, "1.0.0", {kind, kind == InstallKind::bundle ? root : ""}));
  }
  Channel channel() { return Channel{&app, "main", 7}; }
  std::uint32_t offered_rid(UpdaterState& updater) {
    auto handle = check(updater, std::nullopt, std::nullopt);
    EXPECT_TRUE(handle.has_value() && handle->is_object()) << (handle ? handle->dump() : handle.error());
    return handle && handle->is_object() ? handle->at("rid").get<std::uint32_t>() : 0;
  }
  bool nothing_downloaded() const {
    return !fs::exists(root + "/.downloads") || fs::is_empty(root + "/.downloads");
  }
};

TEST_F(Updater, ANewerSignedPackageIsDownloadedVerifiedAndInstalled) {
  auto updater = state();
  auto handle = check(updater, std::nullopt, std::nullopt);
  ASSERT_TRUE(handle.has_value()) << handle.error();
  EXPECT_EQ(handle->at("version"), "1.1.0");
  EXPECT_EQ(handle->at("currentVersion"), "1.0.0");
  auto bytes = download(updater, handle->at("rid").get<std::uint32_t>(), channel());
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  ASSERT_GE(app.channel_messages.size(), 3u);
  EXPECT_EQ(app.channel_messages.front().message,
            (Json{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}));
  EXPECT_EQ(app.channel_messages.back().message, (Json{{"event", "Finished"}}));
  EXPECT_EQ(current_version(root), "1.0.0");
  auto installed = install(updater, handle->at("rid").get<std::uint32_t>(), *bytes);
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(current_version(root), "1.1.0");
  EXPECT_EQ(testing::mode_of(root + "/current/harnic-tiru"), 0755u);
  EXPECT_TRUE(nothing_downloaded());
}

TEST_F(Updater, BadPackagesAreRefusedBeforeAnythingChanges) {
  testing::MinisignPair stranger(dir, "stranger");
  testing::write_file(dir / "tampered.zip", flipped(package));
  feed.answer("/tampered.zip", {200, flipped(package)});
  feed.answer("/cut.zip", {200, package, package.size() / 2});
  struct Case {
    const char* name;
    std::string path;
    std::function<std::string()> signature;
    const char* error;
  } cases[] = {
      {"a byte flipped in the package", "/tampered.zip", [&] { return pair.sign(dir / "package.zip"); },
       "signature does not match the package"},
      {"signed with another key", "/package.zip", [&] { return stranger.sign(dir / "package.zip"); },
       "signature was made with another key"},
      {"a signature that is not minisign's", "/package.zip", [] { return std::string("c2ln"); }, "signature"},
      {"a download cut halfway", "/cut.zip", [&] { return pair.sign(dir / "package.zip"); }, "response body"},
      {"a missing package", "/gone.zip", [&] { return pair.sign(dir / "package.zip"); }, "status 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offer(c.path, c.signature());
    auto updater = state();
    auto bytes = download(updater, offered_rid(updater), channel());
    ASSERT_FALSE(bytes.has_value());
    EXPECT_NE(bytes.error().find(c.error), std::string::npos) << bytes.error();
    EXPECT_TRUE(nothing_downloaded());
    EXPECT_EQ(current_version(root), "1.0.0");
  }
}

TEST_F(Updater, APackageChangedAfterItsDownloadIsNotInstalled) {
  auto updater = state();
  auto rid = offered_rid(updater);
  auto bytes = download(updater, rid, channel());
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  for (const auto& entry : fs::directory_iterator(root + "/.downloads")) testing::write_file(entry.path(), flipped(package));
  auto installed = install(updater, rid, *bytes);
  ASSERT_FALSE(installed.has_value());
  EXPECT_NE(installed.error().find("signature"), std::string::npos) << installed.error();
  EXPECT_EQ(current_version(root), "1.0.0");
  EXPECT_FALSE(fs::exists(root + "/versions/1.1.0"));
}

TEST_F(Updater, FeedAnswers) {
  feed.answer("/none.json", {204, ""});
  feed.answer("/huge.json", {200, R"({"version":"1.1.0","notes":")" + std::string(2 << 20, 'n') + "\"}"});
  feed.answer("/same.json", {200, R"({"version":"1.0.0","url":"http://127.0.0.1:1/p.zip","signature":"c2ln"})"});
  struct Case {
    const char* name;
    std::vector<std::string> endpoints;
    const char* answer;  // "update", "none", or a piece of the error
  } cases[] = {
      {"204", {feed.url("/none.json")}, "none"},
      {"the same version", {feed.url("/same.json")}, "none"},
      {"a feed over 1 MiB", {feed.url("/huge.json")}, "over 1 MiB"},
      {"a failing first endpoint, then the second", {"http://127.0.0.1:1/latest.json", feed.url("/latest.json")}, "update"},
      {"every endpoint failing", {"http://127.0.0.1:1/latest.json"}, "error sending request"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto updater = state(InstallKind::bundle, c.endpoints);
    auto handle = check(updater, std::nullopt, std::nullopt);
    if (std::string(c.answer) == "update") {
      ASSERT_TRUE(handle.has_value()) << handle.error();
      EXPECT_EQ(handle->at("version"), "1.1.0");
    } else if (std::string(c.answer) == "none") {
      ASSERT_TRUE(handle.has_value()) << handle.error();
      EXPECT_TRUE(handle->is_null());
    } else {
      ASSERT_FALSE(handle.has_value());
      EXPECT_NE(handle.error().find(c.answer), std::string::npos) << handle.error();
    }
  }
}

TEST_F(Updater, ACopyWithoutFeedOrKeyAsksNothing) {
  const Json settings[] = {
      Json{{"endpoints", Json::array()}, {"pubkey", nullptr}},
      Json{{"endpoints", Json::array({feed.url("/latest.json")})}, {"pubkey", nullptr}, {"allowHttp", true}},
      Json{{"endpoints", Json::array()}, {"pubkey", pair.configured_key()}},
      Json(nullptr),
  };
  for (const auto& plugin : settings) {
    SCOPED_TRACE(plugin.dump());
    UpdaterState updater(updater_settings(plugin, "1.0.0", {InstallKind::bundle, root}));
    auto handle = check(updater, std::nullopt, std::nullopt);
    ASSERT_FALSE(handle.has_value());
    EXPECT_EQ(handle.error(), kNotConfigured);
  }
  EXPECT_TRUE(feed.paths().empty());
}

TEST_F(Updater, OnlyABundleFetchesThePackage) {
  for (auto [kind, error] : {std::pair{InstallKind::source_build, "built from source"},
                             std::pair{InstallKind::system, "package manager"}}) {
    auto updater = state(kind);
    auto rid = offered_rid(updater);
    auto bytes = download(updater, rid, channel());
    ASSERT_FALSE(bytes.has_value());
    EXPECT_NE(bytes.error().find(error), std::string::npos) << bytes.error();
    auto installed = install(updater, rid, 99);
    ASSERT_FALSE(installed.has_value());
    EXPECT_NE(installed.error().find(error), std::string::npos) << installed.error();
  }
  for (const auto& path : feed.paths()) EXPECT_EQ(path, "/latest.json");
}

TEST_F(Updater, ClosingAPackageDeletesIt) {
  auto updater = state();
  auto bytes = download(updater, offered_rid(updater), channel());
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  EXPECT_FALSE(nothing_downloaded());
  close_resource(updater, *bytes);
  EXPECT_TRUE(nothing_downloaded());
  EXPECT_EQ(testing::mode_of(root + "/.downloads"), 0700u);
}

// The loopback server plays the proxy: a proxied request names the whole address.
TEST_F(Updater, AProxiedCheckDownloadsThroughTheSameProxy) {
  feed.answer("http://feed.invalid/package.zip", {200, package});
  feed.answer("http://feed.invalid/latest.json",
              {200, Json{{"version", "1.1.0"}, {"url", "http://feed.invalid/package.zip"},
                         {"signature", pair.sign(dir / "package.zip")}}.dump()});
  auto updater = state(InstallKind::bundle, {"http://feed.invalid/latest.json"});
  auto handle = check(updater, feed.url(""), 5000);
  ASSERT_TRUE(handle.has_value() && handle->is_object()) << (handle ? handle->dump() : handle.error());
  auto bytes = download(updater, handle->at("rid").get<std::uint32_t>(), channel());
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
}

}  // namespace
}  // namespace tiru::updater
