#pragma once
// What a save-as needs to know of its target before writing: whether a file is there, whether it
// is read-only (then it is never replaced), and the path with its links resolved, so that a link to
// the open document is recognised as that document.
#include <expected>
#include <string>

#include "core/json.h"

namespace tiru {

struct SaveTarget {
  bool exists = false;
  bool read_only = false;     // a file that nobody may write
  std::string resolved_path;  // links resolved; for a missing file, its folder's
};
void to_json(Json& j, const SaveTarget& target);

std::expected<SaveTarget, std::string> inspect_save_target(const std::string& path);

}  // namespace tiru
