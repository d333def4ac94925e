#pragma once
// Getting bytes onto the storage device before they count: flushes, and new files that appear complete or not
// at all. Shared by the atomic replacement, the snapshot store and the open-result inbox.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tiru {

// Nanoseconds since the Unix epoch; 0 while the clock stands before it.
std::uint64_t unix_nanos_now();

// Flushes an open file or folder to the storage device; an interrupted flush is repeated. The error is an errno.
std::expected<void, int> flush_to_storage(int fd);

// Flushes a folder (its entries) through a handle opened on it for reading only. The empty path is the
// current folder. The error is an errno.
std::expected<void, int> sync_directory(const std::string& folder);

// The name of a temporary sibling: ".{name}{middle}{pid}-{nanos}.tmp", unique to this process and moment. The
// name part is cut short where the whole would not fit in a folder entry, so that long names can be saved too.
std::string temporary_name(std::string_view name, std::string_view middle);

enum class PublishStep { create_temp, write, link, sync_folder };
struct PublishFailure {
  PublishStep step;
  int error_number;
};

// Makes `name` appear inside `folder` complete and flushed, or not at all. The bytes go into an exclusive
// temporary sibling named by temporary_name (mode `mode` less the umask), which is flushed and then given
// the name as a second link: a link never replaces an existing name. The temporary name is removed on every
// way out (a failed removal is ignored); after a failed flush of the folder the new file stays in place.
std::expected<void, PublishFailure> publish_new_file(const std::string& folder, const std::string& name,
                                                     std::span<const std::uint8_t> bytes, mode_t mode);

// Replaces the entry `folder`/`name` whole or leaves it as it was: the bytes go into an exclusive temporary
// sibling named by temporary_name (mode `mode` less the umask), which is flushed and renamed over the name, so
// a reader sees the old file or the complete new one. A link at the name is replaced itself, never followed.
// The temporary is removed after a failure. The error is an errno.
std::expected<void, int> replace_whole(const std::string& folder, const std::string& name,
                                       std::span<const std::uint8_t> bytes, mode_t mode);

// replace_whole, then the folder is flushed as well.
std::expected<void, int> replace_durably(const std::string& folder, const std::string& name,
                                         std::span<const std::uint8_t> bytes, mode_t mode);

}  // namespace tiru
