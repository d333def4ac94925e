/*
 * Turns the feed's HTTP answer into an offered update, nothing, or an error text. read_feed checks
 * the status, size, JSON form and version in that order, and looks for a package only once the
 * version proves newer. So a feed that offers an old version is no error even when its package
 * entry is broken.
 */
#include "app/updater/update_feed.h"

#include "app/updater/semantic_version.h"

namespace tiru::updater {
namespace {

// A missing key and a value of another type both give nullopt, so callers can't tell them apart.
std::optional<std::string> text_at(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The entry holding `url` and `signature`: the first known target of `platforms`, else the release itself.
std::expected<const Json*, std::string> package_entry(const Json& release) {
  // The result points into `release`, which must stay alive and unmoved while the pointer is used.
  auto platforms = release.find("platforms");
  if (platforms == release.end()) return &release;
  if (!platforms->is_object()) return std::unexpected(std::string("the update feed's \"platforms\" has the wrong format"));
  // An entry that is not an object is passed over, and the next key gets its turn.
  for (const char* key : kTargetKeys)
    if (auto it = platforms->find(key); it != platforms->end() && it->is_object()) return &*it;
  return std::unexpected(std::string("the update feed offers no package for linux-x86_64"));
}

}  // namespace

std::expected<std::optional<OfferedUpdate>, std::string> read_feed(int status, std::string_view body,
                                                                   const std::string& current_version,
                                                                   PackageSchemes schemes) {
  if (status == 204) return std::nullopt;
  if (status != 200) return std::unexpected("the update feed answered with status " + std::to_string(status));
  // fetch_feed hands over at most one byte beyond the limit, so 1048577 bytes here means the feed
  // was larger.
  if (body.size() > kFeedLimit) return std::unexpected(std::string("the update feed's response body is over 1 MiB"));
  // The final false turns parse exceptions off; bad JSON comes back as a discarded value.
  Json release = Json::parse(body, nullptr, false);
  if (release.is_discarded() || !release.is_object())
    return std::unexpected(std::string("error decoding the update feed's response body: not a JSON object"));
  auto version_text = text_at(release, "version");
  auto offered = version_text ? SemanticVersion::parse(*version_text) : std::nullopt;
  if (!offered) return std::unexpected(std::string("the update feed's \"version\" has the wrong format"));
  auto current = SemanticVersion::parse(current_version);
  // Equal versions offer nothing, and neither does a current version that can't be parsed.
  if (!current || *offered <= *current) return std::nullopt;

  auto entry = package_entry(release);
  if (!entry) return std::unexpected(entry.error());
  auto url = text_at(**entry, "url");
  auto signature = text_at(**entry, "signature");
  if (!url || !signature) return std::unexpected(std::string("the update feed's package lacks its url or signature"));
  bool secure = url->starts_with("https://");
  if (!secure && !(schemes == PackageSchemes::http_too && url->starts_with("http://")))
    return std::unexpected(std::string("the update feed's package url has the wrong format: https only"));

  OfferedUpdate update;
  update.version = *version_text;
  if (update.version.starts_with('v')) update.version.erase(0, 1);
  update.current_version = current_version;
  update.notes = text_at(release, "notes");
  update.pub_date = text_at(release, "pub_date");
  update.url = *url;
  update.signature = *signature;
  // Moved last: `entry` points into `release`, and the notes and date are read from it above.
  update.raw = std::move(release);
  return update;
}

}  // namespace tiru::updater
