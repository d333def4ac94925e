#pragma once
// An HTML file with the local pictures, fonts and style sheets it references turned into data URIs, so that
// the web view can show the page with its assets.
#include <algorithm>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tiru {

// How much a run may still read: no referenced file above kAssetLimit, and no more than kRunLimit bytes of
// files in all; a reference beyond either stays as it is.
class InlineBudget {
 public:
  static constexpr std::size_t kAssetLimit = 16'777'216;
  static constexpr std::size_t kRunLimit = 67'108'864;

  std::size_t next_limit() const { return std::min(kAssetLimit, remaining_); }
  void spend(std::size_t bytes) { remaining_ -= bytes; }

 private:
  std::size_t remaining_ = kRunLimit;
};

// The data URI for one reference, or none when it is empty, remote or otherwise not a local file
// ("http://", "https://", "data:", "//", "#", "mailto:", "javascript:", "blob:"), cannot be read, is not a
// regular file, leads (links followed) into /proc, /sys, /dev or a hidden folder, or is not a picture, a
// font or a style sheet (inline_mime).
std::optional<std::string> to_data_uri(std::string_view reference, const std::string& base_folder,
                                       InlineBudget& budget);

// Source attributes, then url() references, then link targets; never fails.
std::string inline_html_assets(std::string_view html, const std::string& base_folder);

// Command. Errors: "HTML file is too large"; the system's error text of the read, also for a file that is
// not valid UTF-8.
std::expected<std::string, std::string> read_html_inlined(const std::string& path);

}  // namespace tiru
