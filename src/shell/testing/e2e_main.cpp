// The program as the end-to-end tests run it: the shipped shell plus test-only commands, with
// the system opener replaced by a recorder, and its exit code written down for the tests.
#include <cstdlib>
#include <optional>

#include "app/desktop/statistics.h"
#include "app/desktop/system_launcher.h"
#include "docs/step_native.h"
#include "shell/run.h"
#include "shell/testing/e2e_commands.h"
#include "shell/testing/e2e_updater.h"

int main(int argc, char** argv) {
  tiru::e2e::RecordingLauncher launcher;
  tiru::ScopedSystemLauncher recording(launcher);
  // A test can point the STEP converter lookup at a folder without one, as in a build without it.
  if (const char* dir = std::getenv("TIRU_E2E_STEP_CONVERTER_DIR")) tiru::set_converter_dir_for_tests(dir);
  // A lower body limit lets a test reach it without sending half a gigabyte.
  // Statistics go to the test's loopback sink when it names one.
  auto statistics = tiru::loopback_statistics_endpoint(std::getenv("TIRU_E2E_STATISTICS_ENDPOINT"));
  // A benchmark can move the loopback hand-over threshold (bytes) to time both reply roads.
  std::optional<std::size_t> handoff_from;
  if (const char* bytes = std::getenv("TIRU_E2E_HANDOFF_FROM")) handoff_from = std::strtoull(bytes, nullptr, 10);
  // The updater reads the test's loopback feed and key, and the version of the bundle it runs from.
  int code = tiru::run(argc, argv,
                       {tiru::e2e::e2e_command_rows(), std::size_t{32} << 20, statistics,
                        tiru::e2e::updater_settings_from_environment(), tiru::e2e::bundle_version(), handoff_from});
  tiru::e2e::record_exit_code(code);
  return code;
}
