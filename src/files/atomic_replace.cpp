#include "files/atomic_replace.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/base64.h"
#include "core/durable_file.h"
#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"
#include "core/utf8.h"

namespace tiru {

namespace {

// Temporaries start private and get the target's mode before any content goes in, so that a crash never
// leaves the new content readable by more people than the file it was meant for.
constexpr mode_t kTempFileMode = 0600;
// Where Linux keeps a file's access-control list; present only for a list beyond the permission bits.
constexpr const char* kAclAttribute = "system.posix_acl_access";

std::unexpected<std::string> failure(std::string_view code, int error_number) {
  return std::unexpected(fmt::format("{}{}", code, system_error_text(error_number)));
}

struct FilePlace {
  std::string folder;  // empty for a bare file name: the current folder
  std::string name;
};

// Only for a path that names a regular file, so it has a last component that is a real name.
FilePlace place_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A temporary file that is closed and removed on every way out unless it was renamed into place.
class TempFile {
 public:
  TempFile(std::string path, SysFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    fd_.close();
    if (!path_.empty()) sys().unlink(path_.c_str());  // a failed removal leaves it behind; nothing more to do
  }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  int close() { return fd_.close(); }
  void renamed() { path_.clear(); }

 private:
  std::string path_;
  SysFd fd_;
};

// Whether a new file of this process can be given the target's owner and group.
bool can_give_owner(const struct stat& target) {
  const uid_t user = ::geteuid();
  if (user == 0) return true;
  if (target.st_uid != user) return false;
  if (target.st_gid == ::getegid()) return true;
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
  return count > 0 && std::find(groups.begin(), groups.begin() + count, target.st_gid) != groups.begin() + count;
}

std::expected<void, std::string> check_no_acl(const std::string& path) {
  if (sys().getxattr(path.c_str(), kAclAttribute, nullptr, 0) >= 0)
    return std::unexpected(std::string("ATOMIC_MACOS_ACL_UNSUPPORTED"));
  // No list, or a file system that keeps none.
  if (errno == ENODATA || errno == ENOTSUP) return {};
  return failure("ATOMIC_ACL_CHECK:", errno);
}

// The names of the file's extended attributes, each ending in NUL; none where the file system keeps none.
std::expected<std::string, int> attribute_names(const std::string& path) {
  for (;;) {
    const ssize_t size = sys().listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::expected<std::string, int>() : std::unexpected(errno);
    std::string names(static_cast<std::size_t>(size), '\0');
    if (size == 0) return names;
    const ssize_t got = sys().listxattr(path.c_str(), names.data(), names.size());
    if (got >= 0) return names.substr(0, static_cast<std::size_t>(got));
    if (errno != ERANGE) return std::unexpected(errno);  // ERANGE: the list grew meanwhile
  }
}

// One attribute's value; none when the attribute no longer exists.
std::expected<std::optional<std::string>, int> attribute_value(const std::string& path, const char* name) {
  for (;;) {
    const ssize_t size = sys().getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) return errno == ENODATA ? std::expected<std::optional<std::string>, int>() : std::unexpected(errno);
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = size == 0 ? 0 : sys().getxattr(path.c_str(), name, value.data(), value.size());
    if (got >= 0) return value.substr(0, static_cast<std::size_t>(got));
    if (errno == ENODATA) return std::nullopt;
    if (errno != ERANGE) return std::unexpected(errno);
  }
}

std::expected<void, std::string> copy_attributes(const std::string& from, int to_fd) {
  auto names = attribute_names(from);
  if (!names) return failure("ATOMIC_XATTR_LIST:", names.error());
  for (std::size_t at = 0; at < names->size();) {
    const char* name = names->c_str() + at;
    at += std::char_traits<char>::length(name) + 1;
    auto value = attribute_value(from, name);
    if (!value) return failure("ATOMIC_XATTR_GET:", value.error());
    if (!*value) continue;  // removed since the listing
    if (sys().fsetxattr(to_fd, name, (*value)->data(), (*value)->size(), 0) != 0) return failure("ATOMIC_XATTR_SET:", errno);
  }
  return {};
}

}  // namespace

std::expected<struct stat, std::string> check_replaceable(const std::string& path) {
  if (auto ok = check_path(path); !ok) return std::unexpected(ok.error());
  struct stat target;
  if (sys().lstat(path.c_str(), &target) != 0) return failure("ATOMIC_METADATA:", errno);
  if (!S_ISREG(target.st_mode)) return std::unexpected(std::string("ATOMIC_UNSAFE_FILE_TYPE"));
  if ((target.st_mode & 0222) == 0) return std::unexpected(std::string("ATOMIC_READONLY_SOURCE"));
  if (target.st_nlink != 1) return std::unexpected(std::string("ATOMIC_HARDLINK_UNSUPPORTED"));
  if (auto ok = check_no_acl(path); !ok) return std::unexpected(ok.error());
  if (!is_valid_utf8(place_of(path).name)) return std::unexpected(std::string("ATOMIC_FILENAME_INVALID"));
  if (!can_give_owner(target)) return std::unexpected(std::string("ATOMIC_OWNER_UNSUPPORTED"));
  return target;
}

std::expected<std::optional<std::string>, std::string> replace_text_atomically(const std::string& path,
                                                                                std::span<const std::uint8_t> bytes,
                                                                                const BeforeRename& before_rename) {
  auto target = check_replaceable(path);
  if (!target) return std::unexpected(std::move(target.error()));
  const FilePlace place = place_of(path);
  const std::string temp_path = join_path(place.folder, temporary_name(place.name, ".tiru-"));
  SysFd fd(sys().open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTempFileMode));
  if (!fd) return failure("ATOMIC_TEMP_CREATE:", errno);
  TempFile temp(temp_path, std::move(fd));

  struct stat own;
  if (sys().fstat(temp.fd(), &own) != 0) return failure("ATOMIC_TEMP_METADATA:", errno);
  if ((own.st_uid != target->st_uid || own.st_gid != target->st_gid) &&
      sys().fchown(temp.fd(), target->st_uid, target->st_gid) != 0)
    return std::unexpected(std::string("ATOMIC_OWNER_UNSUPPORTED"));
  // After the change of owner, which may have cleared the set-id bits.
  if (sys().fchmod(temp.fd(), target->st_mode & 07777) != 0) return failure("ATOMIC_PERMISSIONS:", errno);
  auto written = write_all(temp.fd(), bytes);
  if (written) written = flush_to_storage(temp.fd());
  if (!written) return failure("ATOMIC_TEMP_WRITE:", written.error());
  if (auto copied = copy_attributes(path, temp.fd()); !copied) return std::unexpected(std::move(copied.error()));
  if (auto flushed = flush_to_storage(temp.fd()); !flushed) return failure("ATOMIC_TEMP_METADATA_SYNC:", flushed.error());
  if (int error = temp.close(); error != 0) return failure("ATOMIC_TEMP_METADATA_SYNC:", error);

  if (before_rename)
    if (auto go_on = before_rename(); !go_on) return std::unexpected(std::move(go_on.error()));
  if (sys().rename(temp.path().c_str(), path.c_str()) != 0) return failure("ATOMIC_REPLACE:", errno);
  temp.renamed();

  // The new content is in place; only its durability is in doubt now.
  if (auto synced = sync_directory(place.folder); !synced)
    return fmt::format("ATOMIC_PARENT_SYNC:{}", system_error_text(synced.error()));
  return std::nullopt;
}

std::expected<void, std::string> replace_file_via_temp(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (auto ok = check_path(path); !ok) return ok;
  struct stat target;
  if (sys().lstat(path.c_str(), &target) != 0) return failure("replace-no-original: ", errno);
  if (!S_ISREG(target.st_mode)) return std::unexpected(std::string("replace-not-a-regular-file"));
  if ((target.st_mode & 0222) == 0) return std::unexpected(std::string("replace-readonly"));
  const FilePlace place = place_of(path);
  if (!is_valid_utf8(place.name)) return std::unexpected(std::string("replace-bad-name"));

  const std::string temp_path = join_path(place.folder, fmt::format(".{}.tiru-saving", place.name));
  // A file already at that name (a crash's leftover, or planted there) is removed and never opened: its
  // content, owner or other links would pass to the new file. The new one is created exclusively.
  auto create = [&] { return sys().open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTempFileMode); };
  SysFd fd(create());
  if (!fd && errno == EEXIST && (sys().unlink(temp_path.c_str()) == 0 || errno == ENOENT)) fd = SysFd(create());
  if (!fd) return failure("replace-failed: ", errno);
  TempFile temp(temp_path, std::move(fd));
  auto replace = [&]() -> std::expected<void, int> {
    if (sys().fchmod(temp.fd(), target.st_mode & 07777) != 0) return std::unexpected(errno);
    if (auto written = write_all(temp.fd(), bytes); !written) return written;
    if (auto flushed = flush_to_storage(temp.fd()); !flushed) return flushed;
    if (sys().rename(temp.path().c_str(), path.c_str()) != 0) return std::unexpected(errno);
    temp.renamed();
    return {};
  };
  if (auto replaced = replace(); !replaced) return failure("replace-failed: ", replaced.error());
  return {};
}

std::expected<void, std::string> replace_base64_file(const std::string& path, const std::string& data) {
  if (auto ok = check_path(path); !ok) return ok;
  auto bytes = base64_decode(data);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  if (bytes->empty()) return std::unexpected(std::string("replace-empty"));
  return replace_file_via_temp(path, *bytes);
}

}  // namespace tiru
