#pragma once
#include <optional>
#include <string_view>

namespace tiru {

// The Content-Security-Policy that a local file served by the asset scheme or the media server carries when
// a frame could show it as a document (HTML, SVG): its scripts then run in an opaque origin even when
// a page inside a frame navigates to it, so they cannot read other local files or reach the bridge.
std::optional<std::string_view> document_sandbox_policy(std::string_view mime);

}  // namespace tiru
