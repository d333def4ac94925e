#pragma once
// The converter's private folder: "tiru-step-<uid>" in the temporary folder.
#include <expected>
#include <filesystem>
#include <string>

#include "core/unique_fd.h"

namespace tiru {

// The folder's path: in TMPDIR when that is an absolute path, else in /tmp.
std::filesystem::path step_folder_path();

enum class StepFolderOpen { existing, create };

// Opens the folder (creating it and missing parents first when asked) if it is a real folder
// owned by this user; its mode is set to 0700. A symlink or a folder of another user is refused.
std::expected<UniqueFd, std::string> open_step_folder(StepFolderOpen how);

}  // namespace tiru
