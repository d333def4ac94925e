#pragma once
// Moves and renames that never overwrite: an occupied destination is refused, a move into a folder picks
// a free name, and a moved Markdown document takes its asset folder along.
#include <expected>
#include <string>

namespace tiru {

// Moves a file or a folder to a path that must not exist yet ("EXISTS"). Onto another file system a
// regular file is copied into a newly created file, checked against the source's length, flushed, and
// only then is the source removed; a folder cannot be moved there.
std::expected<void, std::string> move_no_overwrite(const std::string& from, const std::string& to);

// Commands.
// Answers the file's path after the move: `from` itself when it already lies in `dir`.
std::expected<std::string, std::string> move_into_dir(const std::string& from, const std::string& dir);
// The undo of a move.
std::expected<void, std::string> move_file_back(const std::string& from, const std::string& to);
// No copy onto another file system, and the asset folder stays beside the renamed document.
std::expected<void, std::string> rename_file(const std::string& from, const std::string& to);

}  // namespace tiru
