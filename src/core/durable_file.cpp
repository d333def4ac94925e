/*
 * Stores bytes under a temporary sibling name, flushes them, and only then gives them the real
 * name: by link where the name must be new, by rename where it may be taken over. The flush has to
 * come before the naming, or a crash could leave the real name on incomplete data. Flushing the
 * folder afterwards makes the new entry itself last; replace_whole leaves that step to its caller.
 */
#include "core/durable_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <chrono>

#include "core/paths.h"
#include "core/sys.h"
#include "core/sys_io.h"

namespace tiru {

std::uint64_t unix_nanos_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // A negative count would wrap to a huge number in the cast.
  return nanos < 0 ? 0 : static_cast<std::uint64_t>(nanos);
}

std::string temporary_name(std::string_view name, std::string_view middle) {
  const std::string tail = fmt::format("{}{}-{}.tmp", middle, ::getpid(), unix_nanos_now());
  // One byte is kept for the leading dot: with a NAME_MAX of 255 and a tail of 40 bytes, 214 bytes
  // of the name fit. The tail is never cut, since it carries the process and the moment. The
  // subtraction is unsigned, so `middle` has to stay short.
  const std::size_t room = NAME_MAX - 1 - tail.size();
  return fmt::format(".{}{}", name.substr(0, room), tail);
}

std::expected<void, int> flush_to_storage(int fd) {
  while (sys().fsync(fd) != 0)
    if (errno != EINTR) return std::unexpected(errno);
  return {};
}

std::expected<void, int> sync_directory(const std::string& folder) {
  SysFd fd(sys().open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!fd) return std::unexpected(errno);
  return flush_to_storage(fd.get());
}

std::expected<void, PublishFailure> publish_new_file(const std::string& folder, const std::string& name,
                                                     std::span<const std::uint8_t> bytes, mode_t mode) {
  const std::string temp = join_path(folder, temporary_name(name, "."));
  const std::string target = join_path(folder, name);
  auto fail = [](PublishStep step, int error) { return std::unexpected(PublishFailure{step, error}); };

  SysFd fd(sys().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return fail(PublishStep::create_temp, errno);
  auto written = write_all(fd.get(), bytes);
  if (written) written = flush_to_storage(fd.get());
  // Closing counts as part of the write, because a file system may report a delayed write error
  // only then.
  if (int error = written ? fd.close() : written.error(); error != 0) {
    fd.close();
    sys().unlink(temp.c_str());
    return fail(PublishStep::write, error);
  }
  const int linked = sys().link(temp.c_str(), target.c_str());
  // Saved before the unlink, which may overwrite errno.
  const int link_error = errno;
  sys().unlink(temp.c_str());
  if (linked != 0) return fail(PublishStep::link, link_error);
  if (auto synced = sync_directory(folder); !synced) return fail(PublishStep::sync_folder, synced.error());
  return {};
}

std::expected<void, int> replace_whole(const std::string& folder, const std::string& name,
                                       std::span<const std::uint8_t> bytes, mode_t mode) {
  const std::string temp = join_path(folder, temporary_name(name, "."));
  SysFd fd(sys().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd) return std::unexpected(errno);
  auto written = write_all(fd.get(), bytes);
  if (written) written = flush_to_storage(fd.get());
  int error = written ? fd.close() : written.error();
  // The rename runs only after write, flush and close have all succeeded; an earlier error skips
  // it and leaves the old entry untouched.
  if (error == 0 && sys().rename(temp.c_str(), join_path(folder, name).c_str()) != 0) error = errno;
  if (error != 0) {
    fd.close();
    sys().unlink(temp.c_str());
    return std::unexpected(error);
  }
  return {};
}

std::expected<void, int> replace_durably(const std::string& folder, const std::string& name,
                                         std::span<const std::uint8_t> bytes, mode_t mode) {
  if (auto replaced = replace_whole(folder, name, bytes, mode); !replaced) return replaced;
  // An error from here comes after the rename, so the new content is already in place.
  return sync_directory(folder);
}

}  // namespace tiru
