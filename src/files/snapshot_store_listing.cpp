// Reading the store: folders, names, listings and version ids. Everything comes from names and statuses;
// snapshot contents are never read here.
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

#include "core/paths.h"
#include "core/sys_error.h"
#include "core/utf8.h"
#include "files/dir_reader.h"
#include "files/snapshot_store.h"

namespace tiru {

namespace {

constexpr std::string_view kSuffix = ".snapshot";
// The length of the suffix alone, so the size check lets ".snapshot" itself through; parse_nanos
// then rejects its empty number.
constexpr std::size_t kMinIdLength = 9;
constexpr std::size_t kMaxIdLength = 200;

// Refuses both kinds of slash, and ".." anywhere, even in "a..b", so that joining the name to a
// folder cannot lead out of it.
bool names_no_other_place(std::string_view name) {
  return name.find_first_of("/\\") == std::string_view::npos && name.find("..") == std::string_view::npos;
}

// The nanoseconds before the first "-": an optional "+" and decimal digits, below 2^128.
std::optional<unsigned __int128> parse_nanos(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  constexpr auto kMax = std::numeric_limits<unsigned __int128>::max();
  unsigned __int128 value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Checked before multiplying, because unsigned arithmetic would wrap silently. With a limit of
    // 255, 25 followed by 5 passes, as (255 - 5) / 10 is 25, and 25 followed by 6 stops, as 249 /
    // 10 gives 24.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::uint64_t millis_of(unsigned __int128 nanos) {
  const unsigned __int128 ms = nanos / 1'000'000;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // A huge number in a name is capped, not wrapped, and so sorts among the newest.
  return ms > kMax ? kMax : static_cast<std::uint64_t>(ms);
}

// The fingerprint in a name's text after its first "-": three parts cut at the next two "-".
std::optional<std::string> fingerprint_of(std::string_view rest) {
  const auto first = rest.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = rest.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // The third part keeps further "-" signs: "a-b-c-d" gives "a:b:c-d". Empty parts are accepted.
  return fmt::format("{}:{}:{}", rest.substr(0, first), rest.substr(first + 1, second - first - 1),
                     rest.substr(second + 1));
}

// What the name tells of a snapshot; none when the name does not fit.
std::optional<FileVersionEntry> entry_from_name(std::string_view name) {
  if (!is_valid_utf8(name) || name.size() < kMinIdLength || !name.ends_with(kSuffix) || !names_no_other_place(name))
    return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
  const auto dash = stem.find('-');
  const auto nanos = parse_nanos(stem.substr(0, dash));
  // Without a "-", dash + 1 would wrap to 0 and the whole stem would be read as the fingerprint,
  // so this check must come before the cut below.
  if (!nanos || dash == std::string_view::npos) return std::nullopt;
  auto fingerprint = fingerprint_of(stem.substr(dash + 1));
  if (!fingerprint) return std::nullopt;
  // The name does not tell the size: 0 stands until the listing fills it in from the file's
  // status.
  return FileVersionEntry{std::string(name), millis_of(*nanos), 0, std::move(*fingerprint)};
}

bool newest_first(const FileVersionEntry& a, const FileVersionEntry& b) {
  if (a.created_at_ms != b.created_at_ms) return a.created_at_ms > b.created_at_ms;
  // Names differ within a folder, so equal milliseconds still give a fixed order; between numbers
  // of equal length, the larger nanosecond count comes first.
  return a.id > b.id;
}

}  // namespace

void to_json(Json& j, const FileVersionEntry& e) {
  j = Json{{"id", e.id}, {"createdAtMs", e.created_at_ms}, {"size", e.size}, {"fingerprint", e.fingerprint}};
}

std::string version_folder(std::string_view root, std::string_view path) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  // XOR first, then multiply modulo 2^64. The path is not normalised, so "/a/b" and "/a//b" are
  // hashed as different texts; an empty path leaves the start value, "cbf29ce484222325".
  for (unsigned char byte : utf8_lossy(path)) hash = (hash ^ byte) * 0x100000001B3ull;
  return join_path(root, fmt::format("{:016x}", hash));
}

std::expected<std::vector<FileVersionEntry>, std::string> list_versions_in_folder(const std::string& folder) {
  auto reader = DirReader::open(folder, false);
  if (!reader) {
    // A file that was never saved has no folder yet, which means no versions and is no error.
    if (reader.error() == ENOENT) return std::vector<FileVersionEntry>{};
    return std::unexpected("VERSION_LIST:" + system_error_text(reader.error()));
  }
  std::vector<FileVersionEntry> entries;
  while (const dirent* item = reader->next()) {
    auto entry = entry_from_name(item->d_name);
    if (!entry) continue;
    struct statx status;
    if (!reader->status(item->d_name, status) || !S_ISREG(status.stx_mode)) continue;  // links are not snapshots
    entry->size = status.stx_size;
    entries.push_back(std::move(*entry));
  }
  std::sort(entries.begin(), entries.end(), newest_first);
  return entries;
}

std::expected<std::string, std::string> validated_version_path(const std::string& root, const std::string& path,
                                                               const std::string& id) {
  if (id.size() > kMaxIdLength || id.size() < kMinIdLength || !names_no_other_place(id) || !id.ends_with(kSuffix))
    return std::unexpected(std::string("VERSION_ID_INVALID"));
  const std::string folder = version_folder(root, path);
  auto entries = list_versions_in_folder(folder);
  if (!entries) return std::unexpected(std::move(entries.error()));
  // An exact match with a listed name brings in the listing's own checks: a number, a fingerprint
  // and a regular file. It holds for this moment only, as no lock is kept until the path is used.
  const bool listed = std::any_of(entries->begin(), entries->end(), [&](const FileVersionEntry& e) { return e.id == id; });
  if (!listed) return std::unexpected(std::string("VERSION_NOT_FOUND"));
  return join_path(folder, id);
}

}  // namespace tiru
