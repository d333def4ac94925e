/*
 * Builds the updater's inputs for an end-to-end run from two environment variables and from a
 * manifest beside the executable; whatever is absent or unreadable yields an empty optional
 * instead of an error.
 */
#include "shell/testing/e2e_updater.h"

#include <cstdlib>
#include <sstream>

#include "core/sys.h"
#include "core/whole_file.h"

namespace tiru::e2e {

std::optional<Json> updater_settings_from_environment() {
  const char* endpoints = std::getenv("TIRU_E2E_UPDATE_ENDPOINTS");
  const char* key = std::getenv("TIRU_E2E_UPDATE_PUBKEY");
  if (!endpoints || !key) return std::nullopt;
  Json list = Json::array();
  std::istringstream words(endpoints);
  // Extraction skips runs of blanks, and a variable that is set but blank gives an empty list, not
  // nullopt.
  for (std::string endpoint; words >> endpoint;) list.push_back(endpoint);
  return Json{{"endpoints", list}, {"pubkey", key}, {"allowHttp", true}};
}

std::optional<std::string> bundle_version() {
  std::string executable;
  if (sys().realpath("/proc/self/exe", executable) != 0) return std::nullopt;
  auto bytes = read_regular_file(executable.substr(0, executable.find_last_of('/')) + "/bundle.json", 64 * 1024);
  if (!bytes) return std::nullopt;
  // With exceptions off, malformed text parses to a discarded value, which the is_object test then
  // rejects.
  Json manifest = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!manifest.is_object() || !manifest.contains("version") || !manifest["version"].is_string()) return std::nullopt;
  return manifest["version"].get<std::string>();
}

}  // namespace tiru::e2e
