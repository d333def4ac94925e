/*
 * Parses the configuration text and checks it in full before handing out an AppConfig.
 * parse_app_config calls read, which works through the sections with small typed readers that
 * throw Invalid at the first problem, naming the place and the key. The throw ends the whole read,
 * so a caller gets either a complete configuration or one error text, not a partly filled result.
 */
#include "app/windows/app_config.h"

#include <fmt/format.h>

#include <regex>
#include <set>

#include "app/desktop/statistics.h"
#include "core/command_table.h"

namespace tiru {
namespace {

// Thrown and caught within this file only; parse_app_config turns it into the returned error.
struct Invalid {
  std::string what;
};

// Returns a reference into `object`, which must outlive it. An `object` that isn't a JSON object
// is reported as a missing key.
const Json& member(const Json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) throw Invalid{fmt::format("{}: missing \"{}\"", where, key)};
  return object.at(key);
}

std::string text(const Json& object, const char* key, const std::string& where, bool may_be_empty = false) {
  const Json& v = member(object, key, where);
  if (!v.is_string()) throw Invalid{fmt::format("{}: \"{}\" must be a string", where, key)};
  auto s = v.get<std::string>();
  if (s.empty() && !may_be_empty) throw Invalid{fmt::format("{}: \"{}\" must not be empty", where, key)};
  return s;
}

bool flag(const Json& object, const char* key, const std::string& where) {
  const Json& v = member(object, key, where);
  if (!v.is_boolean()) throw Invalid{fmt::format("{}: \"{}\" must be true or false", where, key)};
  return v.get<bool>();
}

// The range is checked as long long before the conversion to int, so an oversized number is
// refused rather than cut down. 1 and 100000 pass; 0, 100001 and 1.5 fail.
int pixels(const Json& object, const char* key, const std::string& where) {
  const Json& v = member(object, key, where);
  if (!v.is_number_integer() || v.get<long long>() <= 0 || v.get<long long>() > 100000)
    throw Invalid{fmt::format("{}: \"{}\" must be a positive whole number of pixels", where, key)};
  return v.get<int>();
}

// An empty list is an error too, so callers that allow one must test for it first, as
// check_updater does.
std::vector<std::string> texts(const Json& object, const char* key, const std::string& where) {
  const Json& v = member(object, key, where);
  if (!v.is_array() || v.empty()) throw Invalid{fmt::format("{}: \"{}\" must be a non-empty list", where, key)};
  std::vector<std::string> out;
  for (const auto& item : v) {
    if (!item.is_string() || item.get<std::string>().empty())
      throw Invalid{fmt::format("{}: \"{}\" may hold only non-empty strings", where, key)};
    out.push_back(item.get<std::string>());
  }
  return out;
}

// `what` is built before the call even when `ok` holds, so its expression must be valid in both
// cases.
void require(bool ok, const std::string& what) {
  if (!ok) throw Invalid{what};
}

WindowConfig window_config(const Json& w, std::size_t index) {
  // Errors name the window by its index until its label has been read, and by the label from then
  // on.
  std::string where = fmt::format("windows[{}]", index);
  WindowConfig c;
  c.label = text(w, "label", where);
  where = fmt::format("window \"{}\"", c.label);
  c.create = flag(w, "create", where);
  c.url = text(w, "url", where);
  require(c.url.find("://") == std::string::npos && !c.url.starts_with('/'),
          where + ": \"url\" must be a page of the embedded interface, relative to its root");
  c.title = text(w, "title", where, true);
  c.width = pixels(w, "width", where);
  c.height = pixels(w, "height", where);
  c.min_width = pixels(w, "minWidth", where);
  c.min_height = pixels(w, "minHeight", where);
  require(c.min_width <= c.width && c.min_height <= c.height, where + ": the size is below the minimum size");
  c.decorations = flag(w, "decorations", where);
  c.resizable = flag(w, "resizable", where);
  return c;
}

// The feed and the key are the publisher's settings: a copy that names neither (an empty list and
// null) does not update itself, and one without the other could not work.
void check_updater(const Json& plugins) {
  if (!plugins.contains("updater")) return;
  const Json& updater = plugins.at("updater");
  const Json& endpoints = member(updater, "endpoints", "plugins.updater");
  const Json& key = member(updater, "pubkey", "plugins.updater");
  // Only an empty list counts as naming no feed; a value that isn't a list falls through to texts,
  // which rejects it.
  const bool no_endpoints = endpoints.is_array() && endpoints.empty();
  if (!no_endpoints)
    for (const auto& endpoint : texts(updater, "endpoints", "plugins.updater"))
      require(endpoint.starts_with("https://"), "plugins.updater: every endpoint must be an https URL");
  if (!key.is_null()) {
    auto text_key = text(updater, "pubkey", "plugins.updater");
    static const std::regex base64("^[A-Za-z0-9+/]+={0,2}$");
    // Padded base64 comes in groups of four, which the pattern alone doesn't check: "QUI=" passes,
    // but "QUJD=" matches the pattern and fails on its length of 5.
    require(text_key.size() % 4 == 0 && std::regex_match(text_key, base64), "plugins.updater: \"pubkey\" must be base64 text");
  }
  // Both sides are true when neither is given and false when both are; endpoints with a null key
  // give false == true and fail.
  require(no_endpoints == key.is_null(), "plugins.updater: \"endpoints\" and \"pubkey\" are given together, or neither");
}

AppConfig read(const Json& root) {
  require(root.is_object(), "the configuration must be a JSON object");
  AppConfig c;
  c.product_name = text(root, "productName", "identity");
  c.version = text(root, "version", "identity");
  // "1.2.3-rc.1" and "1.2.3+abc" match; "1.2" and "01.2.3" do not. Being static, the pattern is
  // compiled once.
  static const std::regex semver(R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$)");
  require(std::regex_match(c.version, semver), "identity: \"version\" must be a semantic version");
  c.identifier = text(root, "identifier", "identity");
  // Needs at least two parts in lower case: "com.example" matches, while "example" and
  // "Com.example" do not.
  static const std::regex reverse_dns(R"(^[a-z0-9-]+(\.[a-z0-9-]+)+$)");
  require(std::regex_match(c.identifier, reverse_dns), "identity: \"identifier\" must be a reverse domain name");
  c.description = text(root, "description", "identity");

  const Json& windows = member(root, "windows", "configuration");
  require(windows.is_array(), "configuration: \"windows\" must be a list");
  std::set<std::string> labels;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    c.windows.push_back(window_config(windows[i], i));
    // insert reports false for a label already seen. Labels must be unique because
    // AppConfig::window returns the first match, which would hide a second one.
    require(labels.insert(c.windows.back().label).second,
            fmt::format("window \"{}\" is declared twice", c.windows.back().label));
  }
  require(c.window(kMainWindow) != nullptr, "configuration: the window \"main\" is missing");

  c.asset_scope = texts(member(root, "security", "configuration"), "assetScope", "security");
  for (const auto& p : c.asset_scope)
    require(p.starts_with('/') || p.starts_with("$HOME/"),
            fmt::format("security: asset scope pattern \"{}\" must be absolute or start with $HOME/", p));

  c.opener_scope = texts(root, "openerScope", "configuration");

  c.plugins = member(root, "plugins", "configuration");
  require(c.plugins.is_object(), "configuration: \"plugins\" must be an object");
  check_updater(c.plugins);
  // A missing "telemetry" is passed on as a JSON null, leaving statistics_endpoint_setting to
  // decide what that means.
  auto endpoint = statistics_endpoint_setting(root.contains("telemetry") ? root.at("telemetry") : Json());
  // The message is chosen by a condition because error() may not be called on a result that holds
  // a value, and require's argument is evaluated either way.
  require(endpoint.has_value(), endpoint ? std::string() : endpoint.error());
  c.statistics_endpoint = *endpoint;
  c.bundle = member(root, "bundle", "configuration");
  require(c.bundle.is_object(), "configuration: \"bundle\" must be an object");

  const Json& grants = member(root, "permissions", "configuration");
  require(grants.is_array(), "configuration: \"permissions\" must be a list");
  for (std::size_t i = 0; i < grants.size(); ++i) {
    std::string where = fmt::format("permissions[{}]", i);
    auto plugin = text(grants[i], "plugin", where);
    auto windows_of = texts(grants[i], "windows", where);
    for (const auto& w : windows_of)
      require(w == kMainWindow || w == kAgentWindow, fmt::format("{}: unknown window \"{}\"", where, w));
    // Each command is granted to each listed window: two commands and two windows make four
    // grants.
    for (const auto& command : texts(grants[i], "commands", where))
      for (const auto& w : windows_of) c.permissions.grant(framework_command_name(plugin, command), w);
  }
  return c;
}

}  // namespace

// The pointer leads into `windows` and holds only while that vector is unchanged; null means no
// window has the label.
const WindowConfig* AppConfig::window(std::string_view label) const {
  for (const auto& w : windows)
    if (w.label == label) return &w;
  return nullptr;
}

// Parsing runs without exceptions and yields a discarded value on bad JSON. Exceptions that the
// JSON library raises later, while values are read, are caught below and returned as text like the
// file's own.
std::expected<AppConfig, std::string> parse_app_config(std::string_view text) {
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return std::unexpected(std::string("the configuration is not valid JSON"));
  try {
    return read(root);
  } catch (const Invalid& e) {
    return std::unexpected(e.what);
  } catch (const Json::exception& e) {
    return std::unexpected(std::string("configuration: ") + e.what());
  }
}

}  // namespace tiru
