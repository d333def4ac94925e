#pragma once
// The local file that one GET of the asset scheme or the media server names, ready to be streamed.
#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/bridge/asset_scope.h"
#include "app/bridge/byte_range.h"

namespace tiru {

inline constexpr std::string_view kOutsideAssetScope = "asset path outside the allowed scope";

struct LocalFileSlice {
  unsigned status = 200;  // 200, 206, 416, or the error status
  std::string error;      // why the file cannot be served
  std::string path;       // the resolved path that is served
  std::uint64_t size = 0;
  ByteRange range;
  GInputStream* body = nullptr;  // owned; yields exactly body_length bytes
  std::uint64_t body_length = 0;

  LocalFileSlice() = default;
  LocalFileSlice(LocalFileSlice&& other) noexcept;
  LocalFileSlice& operator=(LocalFileSlice&&) = delete;
  ~LocalFileSlice();
};

// Serves `requested` when the path as asked and the path with its links resolved both lie in the scope, the
// resolved one outside /proc, /sys and /dev (403 otherwise), and it names a regular file: a FIFO, device or
// folder answers "not a regular file" at once without being opened. Blocking on slow disks: call it off the
// main thread.
LocalFileSlice open_local_file_slice(const AssetScope& scope, std::string_view requested,
                                     const std::optional<std::string>& range_header);

}  // namespace tiru
