/*
 * Reports which application opens each file type in a fixed table of groups, and which one would
 * take the type back. Every answer comes from asking the platform for the handler of a MIME type
 * and comparing it with this program's own id. The store adds the applications recorded before a
 * takeover. Nothing here changes the desktop's settings; the apply step uses the same table and
 * queries to do that.
 */
#include "app/desktop/default_open.h"

#include <algorithm>

namespace tiru::default_open {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool same_app(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

bool is_own(const std::optional<std::string>& handler, const std::optional<std::string>& own) {
  return handler && own && same_app(*handler, *own);
}

// The display name, or the id itself when the application has none.
std::string name_or_id(Platform& platform, const std::string& app_id) {
  return platform.app_name(app_id).value_or(app_id);
}

ExtStatus ext_status(Platform& platform, const std::optional<std::string>& own, const Group& group,
                     const Extension& ext, const Store& store) {
  ExtStatus status{std::string(ext.ext), false, std::nullopt, std::nullopt};
  // Without an own id nothing more is looked up, and the entry carries just its extension.
  if (!own) return status;
  if (std::optional<std::string> handler = platform.handler(std::string(ext.mime))) {
    status.tiru = is_own(handler, own);
    status.current = name_or_id(platform, *handler);
  }
  // A recorded application counts only while it is still installed. Otherwise the group's fallback
  // is named, and only if this program holds the type now; with the fallback missing as well,
  // `previous` stays empty.
  auto record = store.previous.find(status.ext);
  if (record != store.previous.end() && platform.app_path(record->second.id)) {
    status.previous = record->second.name;
  } else if (status.tiru) {
    status.previous = platform.app_name(std::string(group.fallback));
  }
  return status;
}

}  // namespace

const std::vector<Group>& groups() {
  // Static, so the pointers from find_group and to its extensions stay valid for the whole run.
  static const std::vector<Group> table = {
      {"markdown", {{"md", "text/markdown"}, {"markdown", "text/markdown"}}, "org.gnome.TextEditor.desktop"},
      {"image", {{"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}}, "org.gnome.eog.desktop"},
      {"video", {{"mp4", "video/mp4"}, {"mov", "video/quicktime"}}, "org.gnome.Totem.desktop"},
      {"pdf", {{"pdf", "application/pdf"}}, "org.gnome.Evince.desktop"},
  };
  return table;
}

const Group* find_group(std::string_view id) {
  for (const Group& group : groups())
    if (group.id == id) return &group;
  return nullptr;
}

void to_json(Json& json, const ExtStatus& status) {
  json = Json{{"ext", status.ext}, {"tiru", status.tiru}, {"current", status.current}, {"previous", status.previous}};
}

void to_json(Json& json, const GroupStatus& status) { json = Json{{"id", status.id}, {"exts", status.exts}}; }

void to_json(Json& json, const DefaultOpenStatus& status) {
  json = Json{{"mode", status.mode}, {"groups", status.groups}};
}

Current current(Platform& platform, const Extension& ext) {
  std::optional<std::string> handler = platform.handler(std::string(ext.mime));
  if (!handler) return {};
  return {is_own(handler, platform.own_id()), name_or_id(platform, *handler)};
}

std::optional<Previous> current_raw(Platform& platform, const Extension& ext) {
  std::optional<std::string> handler = platform.handler(std::string(ext.mime));
  // Leaving itself out keeps this program from being recorded as its own predecessor when a group
  // is enabled twice.
  if (!handler || is_own(handler, platform.own_id())) return std::nullopt;
  return Previous{*handler, name_or_id(platform, *handler)};
}

DefaultOpenStatus status_with(Platform& platform, const Store& store) {
  std::optional<std::string> own = platform.own_id();
  DefaultOpenStatus status{own ? "linux" : "none", {}};
  for (const Group& group : groups()) {
    // The reference is used only until the next emplace_back, which may move the elements.
    GroupStatus& entry = status.groups.emplace_back(GroupStatus{std::string(group.id), {}});
    for (const Extension& ext : group.exts) entry.exts.push_back(ext_status(platform, own, group, ext, store));
  }
  return status;
}

}  // namespace tiru::default_open

namespace tiru {

default_open::DefaultOpenStatus default_open_status(AppHandle& app) {
  using namespace default_open;
  return status_with(system_platform(), load(store_path(app)));
}

}  // namespace tiru
