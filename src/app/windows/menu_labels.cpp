/*
 * Reads the menu's texts from JSON, by position from an array or by name from an object. Both ways
 * write through at(), which maps an index to a field, so its order must match MenuLabels::keys.
 */
#include "app/windows/menu_labels.h"

#include <fmt/format.h>

#include "core/json_mismatch.h"

namespace tiru {

// `i` is not range-checked; both loops below keep it under keys.size().
std::string& MenuLabels::at(std::size_t i) {
  std::string* fields[] = {&file, &view, &edit, &window, &help, &newDoc, &open,
                           &save, &saveAs, &closeFile, &checkUpdate, &toggleEdit, &toggleSource};
  return *fields[i];
}

std::expected<MenuLabels, std::string> menu_labels_from_json(const Json& value) {
  MenuLabels labels;
  if (value.is_array()) {
    if (value.size() != MenuLabels::keys.size())
      return std::unexpected(fmt::format("invalid length {}, expected 13 strings", value.size()));
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_string()) return std::unexpected(invalid_type(value[i], "a string"));
      labels.at(i) = value[i].get<std::string>();
    }
    return labels;
  }
  if (!value.is_object()) return std::unexpected(invalid_type(value, "struct MenuLabels"));
  // Walks the expected keys, not the object's own, so extra members are ignored and the first
  // missing or non-string one in this order is reported.
  for (std::size_t i = 0; i < MenuLabels::keys.size(); ++i) {
    auto it = value.find(std::string(MenuLabels::keys[i]));
    if (it == value.end()) return std::unexpected(fmt::format("missing field `{}`", MenuLabels::keys[i]));
    if (!it->is_string()) return std::unexpected(invalid_type(*it, "a string"));
    labels.at(i) = it->get<std::string>();
  }
  return labels;
}

}  // namespace tiru
