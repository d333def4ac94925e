#pragma once
#include <sys/types.h>

#include <expected>
#include <string>

namespace tiru {

// Creates `path` with mode `mode` and any missing parent with 0o777, both less the umask. A folder that
// already exists is accepted as it is; anything else in the way fails. The error is an errno.
std::expected<void, int> create_dir_all(const std::string& path, mode_t mode);

}  // namespace tiru
