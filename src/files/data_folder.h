#pragma once
// The data folder: shared plain files at fixed paths for the page, outside agents and command-line tools.
#include <expected>
#include <string>
#include <string_view>

namespace tiru {

// Resolves the folder ($TIRU_HOME, else ".tiru" in $HOME or $USERPROFILE), creates it private with its
// parents, writes the guide "README.md" when it is absent, and answers the folder's path.
std::expected<std::string, std::string> ensure_tiru_dir();

// A name of a file directly inside the data folder: not empty, no "/", "\", ".." or NUL.
std::expected<void, std::string> check_data_name(std::string_view name);

// Mode of the data folder and of the files the program writes into it.
inline constexpr unsigned kDataFolderMode = 0700;
inline constexpr unsigned kDataFileMode = 0600;

// The guide for outside agents.
extern const std::string_view kDataFolderGuide;

}  // namespace tiru
