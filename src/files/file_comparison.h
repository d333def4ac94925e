#pragma once
// Comparing a file with the content a caller expects it to hold, a piece at a time: the file is never
// held whole, however large it is.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "core/whole_file.h"

namespace tiru {

// Reads the file at `path` (following links) and compares it with `expected`, byte for byte. Answers none
// when they are equal, else the fingerprint of what the file holds. The errors are those of a whole-file read.
std::expected<std::optional<std::string>, ReadFailure> compare_file_with(const std::string& path,
                                                                         std::span<const std::uint8_t> expected);

}  // namespace tiru
