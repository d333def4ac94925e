#pragma once
// Plain whole-file reads and writes for the page: no lock, no snapshot, no temporary file, no flush.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/text_decoding.h"

namespace tiru {

// Shared with the other file and document services.
std::expected<Bytes, std::string> read_binary_file_impl(const std::string& path);
// ensure_writable, then create or truncate and write; mode 0o666 less the umask for a new file.
std::expected<void, std::string> write_binary_file_impl(const std::string& path, std::span<const std::uint8_t> bytes);
// Gives a file that nobody may write its owner's write bit; never fails.
void ensure_writable(const std::string& path);

// Commands.
std::expected<Utf8Text, std::string> read_text_file(const std::string& path);
std::expected<DecodedText, std::string> read_text_file_decoded(const std::string& path);
std::expected<JsonBytes, std::string> read_binary_file(const std::string& path);
std::expected<RawBody, std::string> read_file_bytes(const std::string& path);
std::expected<void, std::string> write_text_file(const std::string& path, const std::string& content);
std::expected<void, std::string> write_binary_file(const std::string& path, const Bytes& data);
std::expected<void, std::string> write_base64_file(const std::string& path, const std::string& data);
std::expected<void, std::string> copy_file_to(const std::string& src, const std::string& dst);
std::vector<bool> paths_readable(const std::vector<std::string>& paths);

}  // namespace tiru
