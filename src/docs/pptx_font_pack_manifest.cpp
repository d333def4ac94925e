/*
 * Parses the manifest text into typed records, or gives the reason for the first problem found. A
 * callback watches the parser for repeated keys, since the finished JSON value no longer shows
 * them. The value then goes through small readers, one per type, which pass the first error up
 * unchanged. Ranges with a meaning for fonts are left to the caller.
 */
#include "docs/pptx_font_pack_manifest.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <set>

#include "core/json.h"
#include "core/json_mismatch.h"

namespace tiru {

namespace {

constexpr std::array<std::string_view, 3> kManifestKeys{"version", "licenseAcknowledged", "fonts"};
constexpr std::array<std::string_view, 4> kEntryKeys{"family", "file", "weight", "style"};

bool is_one_of(std::string_view key, std::span<const std::string_view> keys) {
  return std::ranges::find(keys, key) != keys.end();
}

// The parser keeps the last of two equal keys, so they are caught while it reads: only the record's own keys
// count, in the manifest object and in the objects of its "fonts" array.
class DuplicateKeys {
 public:
  // Keeps a stack with one frame for each open object or array, pushed on start and popped on end.
  // Returning true makes the parser keep the value.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: frames_.push_back({true, {}, {}}); break;
      case Json::parse_event_t::array_start: frames_.push_back({false, {}, {}}); break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end: frames_.pop_back(); break;
      case Json::parse_event_t::key: on_key(parsed.get<std::string>()); break;
      case Json::parse_event_t::value: break;
    }
    return true;
  }
  const std::optional<std::string>& first() const { return first_; }

 private:
  struct Frame {
    bool object;
    // For an outer object, this tells which member the currently open child belongs to.
    std::string last_key;
    std::set<std::string> record_keys;
  };

  // One open frame means the manifest itself; three mean manifest, array, entry. In
  // {"fonts":[{"file":"a","file":"b"}]} the second "file" arrives with three frames open and the
  // outer last key "fonts", its insert fails and it becomes the first duplicate. Keys at other
  // depths are not recorded.
  void on_key(std::string key) {
    Frame& frame = frames_.back();
    const bool manifest = frames_.size() == 1;
    const bool entry = frames_.size() == 3 && !frames_[1].object && frames_[0].last_key == "fonts";
    frame.last_key = key;
    const bool record_key = (manifest && is_one_of(key, kManifestKeys)) || (entry && is_one_of(key, kEntryKeys));
    if (record_key && !frame.record_keys.insert(key).second && !first_) first_ = std::move(key);
  }

  std::vector<Frame> frames_;
  std::optional<std::string> first_;
};

template <typename T>
using Read = std::expected<T, std::string>;

// A required field, read by `read`.
template <typename Reader>
auto required(const Json& object, std::string_view key, Reader read) -> decltype(read(object)) {
  // Only an absent key counts as missing. A null is handed to the reader, so a null
  // "licenseAcknowledged" is reported as a wrong type.
  auto it = object.find(key);
  if (it == object.end()) return std::unexpected(fmt::format("missing field `{}`", key));
  return read(*it);
}

Read<std::uint64_t> u32_of(const Json& value) {
  return unsigned_in(value, std::numeric_limits<std::uint32_t>::max(), "u32");
}

// Gives a pointer into `value` to spare a copy of the array, so the JSON value must outlive the
// result.
Read<const Json*> sequence_of(const Json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  return &value;
}

Read<bool> boolean_of(const Json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

// Reads the fields in a fixed order, which decides the error reported when several are wrong. An
// absent or null weight or style stays empty, leaving the default to the caller.
Read<PptxFontPackEntry> entry_of(const Json& value) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, "struct PptxFontPackEntry"));
  PptxFontPackEntry entry;
  auto family = required(value, "family", string_of);
  if (!family) return std::unexpected(family.error());
  entry.family = std::move(*family);
  auto file = required(value, "file", string_of);
  if (!file) return std::unexpected(file.error());
  entry.file = std::move(*file);
  if (auto it = value.find("weight"); it != value.end() && !it->is_null()) {
    // Only the width of the type matters here. A weight of 1200 fits and later costs just that
    // font, while 70000 fails the whole manifest.
    auto weight = unsigned_in(*it, std::numeric_limits<std::uint16_t>::max(), "u16");
    if (!weight) return std::unexpected(weight.error());
    entry.weight = static_cast<std::uint16_t>(*weight);
  }
  if (auto it = value.find("style"); it != value.end() && !it->is_null()) {
    auto style = string_of(*it);
    if (!style) return std::unexpected(style.error());
    entry.style = std::move(*style);
  }
  return entry;
}

Read<PptxFontPackManifest> manifest_of(const Json& value) {
  if (!value.is_object()) return std::unexpected(invalid_type(value, "struct PptxFontPackManifest"));
  PptxFontPackManifest manifest;
  auto version = required(value, "version", u32_of);
  if (!version) return std::unexpected(version.error());
  manifest.version = static_cast<std::uint32_t>(*version);
  auto acknowledged = required(value, "licenseAcknowledged", boolean_of);
  if (!acknowledged) return std::unexpected(acknowledged.error());
  manifest.licenseAcknowledged = *acknowledged;
  auto fonts = required(value, "fonts", sequence_of);
  if (!fonts) return std::unexpected(fonts.error());
  // One malformed entry refuses the manifest, including the good entries before it.
  for (const Json& item : **fonts) {
    auto entry = entry_of(item);
    if (!entry) return std::unexpected(entry.error());
    manifest.fonts.push_back(std::move(*entry));
  }
  return manifest;
}

}  // namespace

std::expected<PptxFontPackManifest, std::string> parse_pptx_font_pack_manifest(std::string_view text) {
  DuplicateKeys duplicates;
  Json value;
  try {
    // The parser takes its callback by value. Without std::ref it would fill a copy, and
    // `duplicates` would stay empty.
    value = Json::parse(text, std::ref(duplicates));
  } catch (const Json::parse_error& error) {
    // The reader's reason without the library's "[json.exception...] " tag.
    std::string_view what = error.what();
    if (auto tag_end = what.find("] "); what.starts_with("[json.exception") && tag_end != std::string_view::npos)
      what.remove_prefix(tag_end + 2);
    return std::unexpected(std::string(what));
  }
  // Checked before the fields are read, so a repeated key is reported ahead of a missing or
  // mistyped one.
  if (duplicates.first()) return std::unexpected(fmt::format("duplicate field `{}`", *duplicates.first()));
  return manifest_of(value);
}

}  // namespace tiru
