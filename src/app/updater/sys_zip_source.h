#pragma once
// libzip reads a package through the system seam, so that tests can fail its reads.
#include <zip.h>

#include <expected>
#include <memory>
#include <string>

namespace tiru::updater {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

// Opens the ZIP file at `path` for reading; the error is libzip's or the system's text.
std::expected<ZipArchive, std::string> open_zip_through_sys(const std::string& path);

}  // namespace tiru::updater
