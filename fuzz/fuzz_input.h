#pragma once
// Helpers shared by the fuzz targets: the input as text, and a private file to hand to readers of paths.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/whole_file.h"

namespace tiru::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process for files the input becomes; made once, reused by every run.
inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/tiru-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

// Writes the input to `name` inside the scratch folder and answers its path.
inline std::string input_file(std::string_view name, const std::uint8_t* data, std::size_t size) {
  const std::string path = scratch_folder() + "/" + std::string(name);
  if (!write_whole_file(path, text_of(data, size), 0600)) std::abort();
  return path;
}

}  // namespace tiru::fuzz
