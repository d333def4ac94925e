#pragma once
// Making this program the desktop's default application for four groups of file types,
// and reporting where those types stand.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktop/default_open_platform.h"
#include "app/desktop/default_open_store.h"
#include "core/app_handle.h"
#include "core/json.h"

namespace tiru::default_open {

struct Extension {
  std::string_view ext;   // without the point, lower-case
  std::string_view mime;  // the type the desktop associates with an application
};

struct Group {
  std::string_view id;
  std::vector<Extension> exts;
  std::string_view fallback;  // desktop-entry id that takes the types back when no recorded one can
};

// Markdown, images, video and PDF, in this order.
const std::vector<Group>& groups();
const Group* find_group(std::string_view id);

struct ExtStatus {
  std::string ext;
  bool tiru = false;                    // this program is the current default
  std::optional<std::string> current;   // display name of the current default
  std::optional<std::string> previous;  // display name of the application that would take it back
};

struct GroupStatus {
  std::string id;
  std::vector<ExtStatus> exts;
};

struct DefaultOpenStatus {
  std::string mode;  // "linux" when this program's desktop entry is installed, else "none"
  std::vector<GroupStatus> groups;
};

void to_json(Json& json, const ExtStatus& status);
void to_json(Json& json, const GroupStatus& status);
void to_json(Json& json, const DefaultOpenStatus& status);

// The extension's current default: whether it is this program, and its display name.
struct Current {
  bool ours = false;
  std::optional<std::string> name;
};
Current current(Platform& platform, const Extension& ext);

// The current default as a record to keep, when there is one and it is not this program.
std::optional<Previous> current_raw(Platform& platform, const Extension& ext);

DefaultOpenStatus status_with(Platform& platform, const Store& store);

}  // namespace tiru::default_open

namespace tiru {

// The command: where every extension of every group stands.
default_open::DefaultOpenStatus default_open_status(AppHandle& app);

}  // namespace tiru
