#pragma once
#include <vector>

#include "core/command_table.h"
#include "core/json.h"

namespace tiru {

// What the page may rely on of each row: its name, its arguments (key and kind, in decoding
// order; injected ones are named by kind only), its run mode, its reply form and its callers.
Json command_manifest(const std::vector<CommandRow>& rows);

}  // namespace tiru
