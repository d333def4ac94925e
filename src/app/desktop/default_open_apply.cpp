/*
 * Switches one group of file types to this program or back, keeping a stored record of the earlier
 * applications. Enabling records the current handlers, saves them and only then changes the
 * defaults. Disabling sets the recorded application or the group's fallback, then drops the
 * records no longer needed. One process-wide lock covers the whole load, change and save, and the
 * returned status is read afresh from the platform and the store.
 */
#include "app/desktop/default_open_apply.h"

#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace tiru::default_open {
namespace {

std::mutex& apply_lock() {
  static std::mutex lock;
  return lock;
}

// One (MIME type, extension) pair per distinct type, under the first extension that has it;
// optionally only the extensions this program handles now.
std::vector<std::pair<std::string, const Extension*>> group_mimes(Platform& platform, const Group& group,
                                                                  bool only_ours) {
  std::vector<std::pair<std::string, const Extension*>> work;
  for (const Extension& ext : group.exts) {
    if (only_ours && !current(platform, ext).ours) continue;
    // Defaults are set per MIME type, so jpg and jpeg, both image/jpeg, give one entry under jpg,
    // and its record is the one used on the way back.
    bool seen = false;
    for (const auto& pair : work) seen = seen || pair.first == ext.mime;
    if (!seen) work.emplace_back(std::string(ext.mime), &ext);
  }
  return work;
}

std::expected<void, std::string> apply(Platform& platform, const Group& group, bool enable, const Store& store) {
  std::optional<std::string> own = platform.own_id();
  if (!own) return std::unexpected("no bundle id");
  if (enable) {
    if (!platform.app_path(*own)) return std::unexpected("no app path");
    for (const auto& [mime, ext] : group_mimes(platform, group, false))
      if (!current(platform, *ext).ours) platform.set_default(mime, *own);
    return {};
  }
  for (const auto& [mime, ext] : group_mimes(platform, group, true)) {
    auto record = store.previous.find(std::string(ext->ext));
    // The record wins only while its application is installed. If the fallback is missing too, the
    // type is left with this program.
    std::string target = record != store.previous.end() && platform.app_path(record->second.id)
                             ? record->second.id
                             : std::string(group.fallback);
    if (platform.app_path(target)) platform.set_default(mime, target);
  }
  return {};
}

}  // namespace

std::expected<DefaultOpenStatus, std::string> apply_change(Platform& platform,
                                                           const std::optional<std::filesystem::path>& store_path,
                                                           const std::string& group_id, bool enable) {
  const Group* group = find_group(group_id);
  if (!group) return std::unexpected("unknown group");
  // Checked before the store is touched, so a missing desktop entry leaves the records as they
  // were.
  if (!platform.own_id()) return std::unexpected("unsupported");

  // Held to the end: two interleaved changes could each load the store and overwrite the other's
  // records.
  std::lock_guard lock(apply_lock());
  Store store = load(store_path);
  if (enable) {
    // A type this program already handles yields no record, so an older one for it survives a
    // repeated enable.
    for (const Extension& ext : group->exts)
      if (std::optional<Previous> before = current_raw(platform, ext)) store.previous[std::string(ext.ext)] = *before;
    // Saved before anything changes, so a failure leaves the desktop as it was.
    if (auto saved = save(store_path, store); !saved) return std::unexpected(saved.error());
  }
  if (auto applied = apply(platform, *group, enable, store); !applied) return std::unexpected(applied.error());
  if (!enable && platform.own_id()) {
    // Records of types that went elsewhere are done with; the rest stay for a later try.
    store = load(store_path);
    // Asks the platform again instead of assuming success: a type still held here keeps its
    // record.
    for (const Extension& ext : group->exts)
      if (!current(platform, ext).ours) store.previous.erase(std::string(ext.ext));
    if (auto saved = save(store_path, store); !saved) return std::unexpected(saved.error());
  }
  return status_with(platform, load(store_path));
}

}  // namespace tiru::default_open

namespace tiru {

std::expected<default_open::DefaultOpenStatus, std::string> default_open_apply(AppHandle& app, const std::string& group,
                                                                               bool enable) {
  using namespace default_open;
  return apply_change(system_platform(), store_path(app), group, enable);
}

}  // namespace tiru
