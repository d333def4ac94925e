#pragma once
// Free names in a folder: the name itself, then numbered variants ("a 2.md", "image-2.png").
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tiru {

// How the numbered variants of a name look: "{stem}{separator}{n}{extension}" for n = 2 .. last.
struct FreeNameRule {
  std::string_view separator;
  int last;
};
inline constexpr FreeNameRule kSpacedNumbers{" ", 999};
inline constexpr FreeNameRule kDashedNumbers{"-", 9999};

// Answers true when it took the path for the caller, false when the path is taken, or an error text.
using ClaimPath = std::function<std::expected<bool, std::string>(const std::string& path)>;

// The first candidate path in `dir` that `claim` takes. "BAD_NAME" for a name that would not stay in the
// folder (empty, ".", "..", or holding a "/"), "NO_FREE_NAME" when every candidate is taken.
std::expected<std::string, std::string> first_free_path(std::string_view dir, std::string_view name,
                                                        FreeNameRule rule, const ClaimPath& claim);

// The first candidate in `dir` that does not exist yet ("a 2.md" style). Creates nothing.
std::expected<std::string, std::string> unique_path_in(std::string_view dir, std::string_view name);

// Command: a proposal only, as nothing is created. "NOT_A_DIR" when `dir` is not a folder.
std::expected<std::string, std::string> unique_path_in_dir(const std::string& dir, const std::string& name);

}  // namespace tiru
