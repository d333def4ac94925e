#pragma once
#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "core/arg_spec.h"
#include "core/json.h"

namespace tiru {

// The thirteen texts that relabel the native menu, in their fixed order.
struct MenuLabels {
  std::string file, view, edit, window, help, newDoc, open, save, saveAs, closeFile, checkUpdate,
      toggleEdit, toggleSource;

  static constexpr std::array<std::string_view, 13> keys = {
      "file", "view", "edit", "window", "help", "newDoc", "open",
      "save", "saveAs", "closeFile", "checkUpdate", "toggleEdit", "toggleSource"};

  std::string& at(std::size_t i);
};

// Accepts an object with all thirteen keys or an array of exactly thirteen strings;
// the error is the reason text of the argument decoder.
std::expected<MenuLabels, std::string> menu_labels_from_json(const Json& value);

namespace arg {
inline TypedArg<MenuLabels> menu_labels(std::string key) {
  return decoded<MenuLabels>(std::move(key), "menu_labels", menu_labels_from_json);
}
}  // namespace arg

}  // namespace tiru
