/*
 * Answers questions about the build and the machine from compile-time macros, the environment and
 * one marker file, and passes the title bar's theme on to the native windows. Nothing is cached,
 * so the marker is looked up on each call.
 */
#include "app/desktop/host_facts.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/windows/native_windows.h"

namespace tiru {
namespace {

// An empty value names no folder: it would make the marker a path relative to the working folder.
std::optional<std::filesystem::path> home_folder() {
  // HOME wins; USERPROFILE counts only when HOME is unset or empty.
  for (const char* name : {"HOME", "USERPROFILE"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::filesystem::path(value);
  }
  return std::nullopt;
}

}  // namespace

// Describes the compiled binary, not the processor: a 32-bit x86 build on a 64-bit machine answers
// "x86".
std::string host_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

std::string host_telemetry_platform() { return "linux"; }

bool is_internal_device() {
  auto home = home_folder();
  if (!home) return false;
  std::error_code error;
  // The error_code overload does not throw on a file-system error; an unreadable home folder
  // counts as no marker.
  return std::filesystem::exists(*home / kInternalMarker, error);
}

bool has_native_chrome() { return true; }

void set_titlebar_theme(const WindowLabel& window, bool dark) { native_windows().prefer_dark_theme(window.label, dark); }

}  // namespace tiru
