#pragma once
// Error codes that the page compares as whole texts after moves, renames and asset stores.
namespace tiru::error_code {

inline constexpr const char* kNotAFile = "NOT_A_FILE";
inline constexpr const char* kNotADir = "NOT_A_DIR";
inline constexpr const char* kBadName = "BAD_NAME";
inline constexpr const char* kNoFreeName = "NO_FREE_NAME";
inline constexpr const char* kExists = "EXISTS";
inline constexpr const char* kNoParent = "NO_PARENT";

}  // namespace tiru::error_code
