/*
 * Compares only what precedes the first semicolon, so "text/html; charset=utf-8" counts as HTML;
 * the comparison is exact, including case.
 */
#include "app/bridge/document_sandbox.h"

#include <array>

namespace tiru {

std::optional<std::string_view> document_sandbox_policy(std::string_view mime) {
  constexpr std::array<std::string_view, 2> documents{"text/html", "image/svg+xml"};
  const std::string_view essence = mime.substr(0, mime.find(';'));
  for (auto type : documents)
    if (essence == type) return "sandbox allow-scripts allow-popups allow-forms";
  return std::nullopt;
}

}  // namespace tiru
