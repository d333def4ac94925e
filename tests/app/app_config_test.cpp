/*
 * Checks parse_app_config against the configuration file in the source tree, first as it stands
 * and then with one value broken at a time. Both tests read the real file, so a change to it, such
 * as a new version or an added permission, has to be matched here. Because the broken cases start
 * from a text that the first test shows to be valid, each error comes from the single change made.
 */
#include "app/windows/app_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tiru {
namespace {

// The path is built from this source file's own location. A file that cannot be opened gives an
// empty string, which then fails to parse in the tests.
std::string shipped_config_text() {
  auto path = std::filesystem::path(__FILE__).parent_path() / "../../config/app_config.json";
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(AppConfig, ShippedConfigurationHasTheMainWindowScopeAndPermissions) {
  auto config = parse_app_config(shipped_config_text());
  // Asserts, since the lines below dereference the result; the parser's message is printed on
  // failure.
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->identifier, "com.quob.harnicvelt");
  EXPECT_EQ(config->version, "0.9.26");
  const WindowConfig* main = config->window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->title, "");
  // Compares the four sizes as one tuple, so a failure shows them together.
  EXPECT_EQ(std::tie(main->width, main->height, main->min_width, main->min_height),
            std::make_tuple(1180, 760, 640, 440));
  EXPECT_EQ(config->asset_scope, (std::vector<std::string>{"/**", "$HOME/**"}));
  // The count catches a permission added or lost that the table below does not name.
  EXPECT_EQ(config->permissions.size(), 108u);
  // The shipped build sends no usage statistics anywhere.
  EXPECT_EQ(config->statistics_endpoint, std::nullopt);

  // Whether each of the two windows may run the command. The agent window may ask for its size but
  // not close itself, and the last two commands are refused to both.
  struct Case {
    const char* command;
    bool main, agent;
  } cases[] = {
      {"plugin:event|listen", true, true},
      {"plugin:app|version", true, true},
      {"plugin:window|inner_size", true, true},
      {"plugin:window|is_maximized", true, true},
      {"plugin:dialog|open", true, false},
      {"plugin:updater|check", true, false},
      {"plugin:clipboard-manager|read_text", true, false},
      {"plugin:window|close", true, false},
      {"plugin:clipboard-manager|write_text", false, false},
      {"plugin:shell|execute", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(config->permissions.allows(c.command, "main"), c.main);
    EXPECT_EQ(config->permissions.allows(c.command, "agent"), c.agent);
    // A label that is neither of the two is refused even the commands both may run.
    EXPECT_FALSE(config->permissions.allows(c.command, "other"));
  }
}

// Some cases lean on shipped values: a width of 600 fails because the minimum is 640, and an https
// endpoint alone breaks the pairing rule only while the shipped file gives no key with it.
TEST(AppConfig, BrokenConfigurationsNameTheirProblem) {
  const Json shipped = Json::parse(shipped_config_text());
  struct Case {
    const char* pointer;
    Json value;  // null removes the key
    // A part of the message is enough, so some rows leave out the section it starts with.
    const char* error;
  } cases[] = {
      {"/version", "1.2", "identity: \"version\" must be a semantic version"},
      {"/identifier", "Com Quob", "identity: \"identifier\" must be a reverse domain name"},
      {"/productName", nullptr, "identity: missing \"productName\""},
      {"/windows", Json::array(), "configuration: the window \"main\" is missing"},
      {"/windows/0/width", 600, "window \"main\": the size is below the minimum size"},
      {"/windows/0/minHeight", -1, "window \"main\": \"minHeight\" must be a positive whole number of pixels"},
      {"/windows/0/url", "https://example.com/", "window \"main\": \"url\" must be a page of the embedded interface"},
      {"/security/assetScope", Json::array({"relative/**"}), "must be absolute or start with $HOME/"},
      {"/security/assetScope", Json::array(), "security: \"assetScope\" must be a non-empty list"},
      {"/plugins/updater/endpoints", Json::array({"http://plain.example/latest.json"}), "must be an https URL"},
      {"/plugins/updater/pubkey", "not base64!", "\"pubkey\" must be base64 text"},
      {"/plugins/updater/pubkey", nullptr, "missing \"pubkey\""},
      {"/plugins/updater/endpoints", Json::array({"https://updates.example.org/latest.json"}),
       "\"endpoints\" and \"pubkey\" are given together, or neither"},
      {"/permissions/0/windows", Json::array({"main", "settings"}), "permissions[0]: unknown window \"settings\""},
      {"/telemetry/endpoint", "http://stats.example.org/api", "telemetry: \"endpoint\" must be null or an https URL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    // A fresh copy for each case keeps one breakage from hiding the next.
    Json broken = shipped;
    Json::json_pointer pointer(c.pointer);
    // Erasing needs the enclosing object and the key: "/plugins/updater/pubkey" splits into
    // "/plugins/updater" and "pubkey".
    if (c.value.is_null()) broken[pointer.parent_pointer()].erase(pointer.back());
    else broken[pointer] = c.value;
    auto parsed = parse_app_config(broken.dump());
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
  }
  // Text that is not JSON fails before any section is looked at, so the message names none.
  EXPECT_EQ(parse_app_config("{ not json").error(), "the configuration is not valid JSON");
}

}  // namespace
}  // namespace tiru
