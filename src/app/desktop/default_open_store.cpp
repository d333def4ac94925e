/*
 * Turns the record of earlier default applications into JSON text and back, and moves it between
 * memory and disk. load reads the file and hands its text to parse_store, which runs a
 * duplicate-key check alongside the JSON parser; a text that fails is moved aside and an empty
 * Store comes back. save goes the other way, through store_text and replace_file. An absent path
 * means an empty load and a failed save.
 */
#include "app/desktop/default_open_store.h"

#include <chrono>
#include <set>
#include <vector>

#include "app/desktop/default_open_store_file.h"
#include "core/json.h"

namespace tiru::default_open {
namespace {

// The parser keeps the last of two equal keys; a store that names "previous", or a record's
// "id" or "name", twice is unreadable instead.
class DuplicateKeyWatch {
 public:
  // Mirrors the parser's nesting in open_, one Level per open object or array, so a key is
  // compared only with its siblings. The answer is always true because false would make the parser
  // drop the value.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        open_.push_back({});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        open_.pop_back();
        break;
      case Json::parse_event_t::key: {
        Level& level = open_.back();
        const std::string& key = parsed.get_ref<const std::string&>();
        if (!level.keys.insert(key).second && watched(key)) duplicate_ = true;
        level.last_key = key;
        break;
      }
      case Json::parse_event_t::value:
        break;
    }
    return true;
  }
  bool found() const { return duplicate_; }

 private:
  struct Level {
    std::set<std::string> keys;
    std::string last_key;
  };
  // In {"previous": {"md": {"id": ...}}} the key "previous" arrives with one level open and "id"
  // with three, while the root's last key is still "previous". Repeats elsewhere, such as "md"
  // twice, are let through and the parser's last one wins.
  bool watched(const std::string& key) const {
    if (open_.size() == 1) return key == "previous";
    return open_.size() == 3 && open_[0].last_key == "previous" && (key == "id" || key == "name");
  }

  std::vector<Level> open_;
  bool duplicate_ = false;
};

std::int64_t now_seconds() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 would give a negative count; it becomes 0.
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

}  // namespace

std::optional<std::filesystem::path> store_path(AppHandle& app) {
  std::filesystem::path folder = app.app_support_dir();
  if (folder.empty()) return std::nullopt;
  return folder / "default-open.json";
}

std::string store_text(const Store& store) {
  Json previous = Json::object();
  for (const auto& [ext, record] : store.previous) previous[ext] = Json{{"id", record.id}, {"name", record.name}};
  // With the replace handler, invalid UTF-8 in a name becomes U+FFFD; the default handler would
  // throw.
  return Json{{"previous", previous}}.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::optional<Store> parse_store(std::string_view text) {
  DuplicateKeyWatch duplicates;
  // std::ref matters: the parser takes its callback by value, so a plain argument would leave this
  // object's flag unset.
  Json json = Json::parse(text, std::ref(duplicates), false);
  if (json.is_discarded() || !json.is_object() || duplicates.found()) return std::nullopt;
  Store store;
  auto previous = json.find("previous");
  if (previous == json.end()) return store;
  if (!previous->is_object()) return std::nullopt;
  for (const auto& [ext, record] : previous->items()) {
    if (!record.is_object()) return std::nullopt;
    auto id = record.find("id");
    auto name = record.find("name");
    if (id == record.end() || !id->is_string() || name == record.end() || !name->is_string()) return std::nullopt;
    store.previous[ext] = Previous{id->get<std::string>(), name->get<std::string>()};
  }
  return store;
}

Store load(const std::optional<std::filesystem::path>& path) {
  if (!path) return {};
  std::optional<std::string> text = read_whole_file(*path);
  if (!text) return {};
  if (std::optional<Store> store = parse_store(*text)) return *store;
  // Moved away before the empty store is returned, so that a later save does not overwrite the
  // unparsable text.
  set_aside(*path, now_seconds());
  return {};
}

std::expected<void, std::string> save(const std::optional<std::filesystem::path>& path, const Store& store) {
  if (!path) return std::unexpected("no app data dir");
  return replace_file(*path, store_text(store));
}

}  // namespace tiru::default_open
