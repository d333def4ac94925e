#pragma once
#include <vector>

#include "core/command_table.h"
#include "shell/shell.h"

namespace tiru::e2e {

// Commands that only the end-to-end test build has: they make effects that tests can see.
std::vector<CommandRow> e2e_command_rows();

// Records every URL handed to the system's opener in the file named by TIRU_E2E_OPENED_URLS.
void record_opened_url(const std::string& uri);

}  // namespace tiru::e2e
