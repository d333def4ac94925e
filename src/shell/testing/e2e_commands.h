#pragma once
#include <vector>

#include "app/desktop/system_launcher.h"
#include "core/command_table.h"
#include "shell/shell.h"

namespace tiru::e2e {

// Commands that only the end-to-end test build has: they make effects that tests can see.
std::vector<CommandRow> e2e_command_rows();

// Records every URL handed to the system's opener in the file named by TIRU_E2E_OPENED_URLS.
void record_opened_url(const std::string& uri);

// The desktop launcher of the tests: links are recorded as above, a revealed path as "reveal <path>".
class RecordingLauncher final : public SystemLauncher {
 public:
  std::expected<void, std::string> reveal(const std::string& path) override;
  std::expected<void, std::string> open_uri(const std::string& uri) override;
};

// Writes the program's exit code to the file named by TIRU_E2E_EXIT_CODE.
void record_exit_code(int code);

}  // namespace tiru::e2e
