/*
 * Carries an update from the feed to the switched bundle in steps the page calls by number. check
 * stores an offered update in UpdaterState and returns its rid; download takes that rid, writes
 * and verifies the package, and returns a second number; install needs both. Nothing is unpacked
 * before verify has accepted the file against the configured key. Failures come back as texts for
 * the page.
 */
#include "app/updater/updater_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "app/updater/minisign.h"
#include "app/updater/package_install.h"
#include "app/updater/update_http.h"
#include "core/durable_file.h"
#include "core/paths.h"
#include "core/remove_tree.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"

namespace tiru::updater {
namespace {

constexpr const char* kDownloads = ".downloads";

std::string downloads_of(const Installation& installation) { return join_path(installation.bundle_root, kDownloads); }

// Hands out a copy, so the caller's update stays valid even if its number is closed meanwhile.
std::expected<OfferedUpdate, std::string> offered(const UpdaterState& state, std::uint32_t rid) {
  auto update = state.update(rid);
  if (!update) return std::unexpected(std::string("the update is no longer known; check again"));
  return *update;
}

// An absent date or body is sent as an explicit null, so the page finds the same keys every time.
Json handle_of(std::uint32_t rid, const OfferedUpdate& update) {
  return {{"rid", rid},
          {"currentVersion", update.current_version},
          {"version", update.version},
          {"date", update.pub_date ? Json(*update.pub_date) : Json(nullptr)},
          {"body", update.notes ? Json(*update.notes) : Json(nullptr)},
          {"rawJson", update.raw}};
}

// The signature comes from the feed, but the key comes from the settings, so a feed can't bring
// its own key.
std::expected<void, std::string> verify(const UpdaterState& state, const OfferedUpdate& update, const std::string& path) {
  auto key = parse_public_key(state.settings().pubkey);
  if (!key) return std::unexpected(key.error());
  auto signature = parse_signature(update.signature);
  if (!signature) return std::unexpected(signature.error());
  return verify_file(path, *signature, *key);
}

// A private folder (0700) inside the bundle, so the package never lies where others can swap it.
std::expected<std::string, std::string> new_download_file(const UpdaterState& state, const OfferedUpdate& update,
                                                          SysFd& fd) {
  const std::string folder = downloads_of(state.settings().installation);
  // An existing folder is the normal case after an earlier download, so EEXIST is no error; the
  // check below decides whether the folder will do.
  if (sys().mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected("the update could not be saved: " + folder + ": " + system_error_text(errno));
  struct stat status {};
  // lstat does not follow links, so a symbolic link in the folder's place fails S_ISDIR, and a
  // folder owned by another user is refused too.
  if (sys().lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
    return std::unexpected("the update could not be saved: " + folder + " is not a private folder");
  // mkdir's mode has no effect on a folder that already existed, so the mode is set again.
  sys().chmod(folder.c_str(), 0700);
  const std::string path = join_path(folder, temporary_name(update.version + ".zip", "."));
  // O_EXCL makes the open fail rather than write into a file that is already there.
  fd = SysFd(sys().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected("the update could not be saved: " + path + ": " + system_error_text(errno));
  return path;
}

}  // namespace

// Endpoints are asked in order, and the first valid answer decides, even when it says there is
// nothing newer. A refused scheme, failed request or unreadable feed moves on to the next
// endpoint; if none gives a valid answer, the last one's error is returned.
std::expected<Json, std::string> check(UpdaterState& state, std::optional<std::string> proxy,
                                       std::optional<std::uint32_t> timeout_ms) {
  const UpdaterSettings& settings = state.settings();
  Route route{std::move(proxy), std::chrono::seconds(30)};
  // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2. The floor of 1 matters
  // because libsoup takes a timeout of 0 as no timeout at all.
  if (timeout_ms) route.timeout = std::chrono::seconds(std::max<std::uint32_t>(1, (*timeout_ms + 999) / 1000));
  if (settings.endpoints.empty() || settings.pubkey.empty())
    return std::unexpected(std::string(kNotConfigured));
  std::string last_error;
  for (const auto& endpoint : settings.endpoints) {
    if (!endpoint.starts_with("https://") && settings.schemes == PackageSchemes::https_only) {
      last_error = "the update endpoint has the wrong format: https only";
      continue;
    }
    auto answer = fetch_feed(endpoint, route, kFeedLimit);
    if (!answer) {
      last_error = answer.error();
      continue;
    }
    auto update = read_feed(answer->status, answer->body, settings.current_version, settings.schemes);
    if (!update) {
      last_error = update.error();
      continue;
    }
    // An empty result is a valid answer, so the remaining endpoints are not asked.
    if (!*update) return Json(nullptr);
    (*update)->proxy = route.proxy;
    std::uint32_t rid = state.keep_update(**update);
    return handle_of(rid, **update);
  }
  return std::unexpected(last_error);
}

std::expected<std::uint32_t, std::string> download(UpdaterState& state, std::uint32_t rid, const Channel& on_event) {
  if (auto allowed = require_self_update(state.settings().installation); !allowed) return std::unexpected(allowed.error());
  auto update = offered(state, rid);
  if (!update) return std::unexpected(update.error());
  // Parsed only to fail early: a malformed signature is reported before a file is made or a byte
  // downloaded.
  if (auto signature = parse_signature(update->signature); !signature) return std::unexpected(signature.error());
  SysFd fd;
  auto path = new_download_file(state, *update, fd);
  if (!path) return std::unexpected(path.error());
  // The callbacks hold on_event by reference, which is enough because download_package calls them
  // only before it returns.
  DownloadEvents events{
      [&](std::optional<std::uint64_t> length) {
        on_event.send({{"event", "Started"}, {"data", {{"contentLength", length ? Json(*length) : Json(nullptr)}}}});
      },
      [&](std::size_t chunk) { on_event.send({{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}}); },
  };
  auto fetched = download_package(update->url, Route{update->proxy}, fd.get(), kUnpackedLimit, events);
  if (fetched) {
    // Flushing needs the open descriptor, so it comes before close; its failure counts as a failed
    // download.
    if (auto flushed = flush_to_storage(fd.get()); !flushed)
      fetched = std::unexpected("the update could not be saved: " + system_error_text(flushed.error()));
  }
  fd.close();
  if (fetched) fetched = verify(state, *update, *path);
  // A failure in the transfer, the flush or the verification deletes the file, so a package that
  // gets a number has passed all three.
  if (!fetched) {
    sys().unlink(path->c_str());
    return std::unexpected(fetched.error());
  }
  // Sent after verification, not at the last byte, so the page never hears "Finished" for a
  // rejected package.
  on_event.send({{"event", "Finished"}});
  return state.keep_package(*path);
}

std::expected<void, std::string> install(UpdaterState& state, std::uint32_t rid, std::uint32_t bytes_rid) {
  const Installation& installation = state.settings().installation;
  if (auto allowed = require_self_update(installation); !allowed) return std::unexpected(allowed.error());
  auto update = offered(state, rid);
  if (!update) return std::unexpected(update.error());
  auto path = state.package(bytes_rid);
  if (!path) return std::unexpected(std::string("the downloaded update is no longer known; download it again"));
  // Checked again: the file has waited on disk since its download.
  if (auto verified = verify(state, *update, *path); !verified) return verified;
  // The new version is unpacked in full before `current` is switched, so a failed unpacking leaves
  // `current` as it was.
  if (auto unpacked = unpack_version(*path, installation.bundle_root, update->version); !unpacked) return unpacked;
  if (auto switched = switch_current(installation.bundle_root, update->version); !switched) return switched;
  // Deletes the package file and forgets its number. The earlier returns skip this, so after a
  // failed install the same number can be tried again.
  state.close(bytes_rid);
  return {};
}

// The package's number goes straight from download to install and isn't reported to the page. The
// file is therefore verified twice in a row.
std::expected<void, std::string> download_and_install(UpdaterState& state, std::uint32_t rid, const Channel& on_event) {
  auto bytes_rid = download(state, rid, on_event);
  if (!bytes_rid) return std::unexpected(bytes_rid.error());
  return install(state, rid, *bytes_rid);
}

void close_resource(UpdaterState& state, std::uint32_t rid) { state.close(rid); }

void tidy_bundle(const Installation& installation, const std::string& running_version_folder) {
  if (installation.kind != InstallKind::bundle) return;
  // When `current` names another version, as after an install in this run, the running version
  // would be among those removed, so nothing is tidied.
  if (current_version(installation.bundle_root) != running_version_folder) return;
  remove_other_versions(installation.bundle_root);
  (void)remove_tree(downloads_of(installation));
}

}  // namespace tiru::updater
