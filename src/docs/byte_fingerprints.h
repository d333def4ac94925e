#pragma once
// SourceFingerprint of a file computed by streaming it, so that the page can tell whether a large document
// changed on disk between two reads. The text equals source_bytes_fingerprint of the whole contents.
#include <expected>
#include <string>

namespace tiru {

inline constexpr std::size_t kFingerprintBuffer = 65'536;

// One and the same procedure under the two commands' names. Errors: the text of the failed open or read.
std::expected<std::string, std::string> pdf_source_fingerprint_impl(const std::string& path);
std::expected<std::string, std::string> binary_source_fingerprint_impl(const std::string& path);

}  // namespace tiru
