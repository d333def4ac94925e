#pragma once
// Word and Excel packages (ZIP, Office Open XML) for views that never take a package in one piece: a
// skeleton with the pictures emptied, byte ranges of the package file, and one picture at a time.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "docs/zip_reader.h"

namespace tiru::office_package {

inline constexpr std::uint64_t kMaxEntries = 10'000;
inline constexpr std::uint64_t kPartLimit = 67'108'864;
inline constexpr std::uint64_t kMetadataLimit = 268'435'456;
inline constexpr std::uint64_t kImageLimit = 67'108'864;
inline constexpr std::uint64_t kRangeLimit = 8'388'608;

// Picture parts: entries under "word/media/" or "xl/media/", compared exactly.
bool is_media_part(std::string_view entry_name);

// Opens a .docx, .xlsx or .xlsm file (extension in any case) as a ZIP archive. Errors: "not an OOXML document"
// (the file is not touched), the system's error text of opening, the ZIP reader's error text.
std::expected<ZipReader, std::string> archive(const std::string& path);

// The skeleton: every entry but folders, in order, stored; picture parts empty. A package indexed
// once may have its pictures served for the rest of the run.
std::expected<Bytes, std::string> index(const std::string& path);

// Whether `index` answered a skeleton for this path (as given) in this run.
bool was_indexed(const std::string& path);

// A picture and its MIME type, named by the path of an office URL: "/", the package path in hexadecimal,
// ".", the entry name in hexadecimal. Only packages indexed in this run are served, so that no page can
// probe the user's files by path.
struct Media {
  Bytes bytes;
  std::string_view mime;
};
std::expected<Media, std::string> media(std::string_view url_path);

// The UTF-8 text that a hexadecimal text encodes (two digits a byte, either case).
std::expected<std::string, std::string> unhex(std::string_view hex);

// Commands.
std::expected<RawBody, std::string> read_office_index(const std::string& path);
std::expected<RawBody, std::string> read_office_range(const std::string& path, std::uint64_t offset,
                                                      std::uint64_t length);

}  // namespace tiru::office_package
