#pragma once
#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/bridge/byte_range.h"

namespace tiru {

// The part of a local file that one GET asks for, ready to be streamed.
struct LocalFileSlice {
  unsigned status = 200;  // 200, 206, 416, or the error status
  std::string error;      // the system's text when the file cannot be served
  std::uint64_t size = 0;
  ByteRange range;
  GInputStream* body = nullptr;  // owned; yields exactly body_length bytes
  std::uint64_t body_length = 0;

  LocalFileSlice() = default;
  LocalFileSlice(LocalFileSlice&& other) noexcept;
  LocalFileSlice& operator=(LocalFileSlice&&) = delete;
  ~LocalFileSlice();
};

// Opens a regular file and positions a stream on the requested range. Blocking: call it
// off the main thread.
LocalFileSlice open_local_file_slice(const std::string& path, const std::optional<std::string>& range_header);

}  // namespace tiru
