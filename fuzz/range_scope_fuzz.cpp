// Range headers and the asset scope's path checks, as a page or a media element can send them.
#include "app/bridge/asset_scope.h"
#include "app/bridge/byte_range.h"
#include "app/bridge/ipc_request.h"
#include "core/path_rules.h"
#include "fuzz_input.h"

// Reads one input both as a Range header and as a URL path, and traps when a result breaks its
// promise: a partial range must be in order and end inside the file, and an admitted path must not
// contain "/../".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tiru;
  const std::string_view text = fuzz::text_of(data, size);
  // Zero and the largest value probe the places where size - 1 could wrap.
  for (std::uint64_t file_size : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1000}, UINT64_MAX}) {
    const ByteRange range = parse_byte_range(text, file_size);
    if (range.kind == ByteRange::Kind::partial && (range.first > range.last || range.last >= file_size)) __builtin_trap();
    (void)range.content_range(file_size);
  }
  // Built once for all runs; the patterns together use each wildcard and the home expansion.
  static const AssetScope scope({"$HOME/**", "/data/*.png", "/a/?/b/**/c"}, "/home/u");
  const std::string path = asset_path_from_url_path(text);
  if (auto admitted = scope.admit(path); admitted && admitted->find("/../") != std::string::npos) __builtin_trap();
  (void)media_request_path(text, "secret");
  (void)ipc_command_from_path(text);
  (void)is_in_system_folder(path);
  (void)is_in_hidden_folder(path);
  return 0;
}
