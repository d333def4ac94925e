#pragma once
// STEP models are converted to GLB by the separate "step2glb" program beside the executable.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "core/app_handle.h"
#include "core/json.h"

namespace tiru {

// One progress report of a conversion, as sent on its channel.
struct StepProgress {
  std::string kind = "phase";
  std::string phase;
  std::optional<double> progress;
};
void to_json(Json& json, const StepProgress& progress);

bool step_native_available();
// Converts the STEP file at `path`; the answer is the path of the GLB in the converter folder.
std::expected<std::string, std::string> step_convert(const std::string& path, std::uint32_t job,
                                                     const Channel& on_event);
void step_cancel(std::uint32_t job);
// Removes a GLB that a conversion produced; any other path is left alone.
void step_release(const std::string& path);
std::optional<std::uint64_t> system_memory_bytes();
// Removes leftovers of earlier runs from the converter folder: every file there except those
// whose name starts with the id of a running process. Run once at start-up.
void cleanup_stale();

// Tests look for the converter in `dir` instead of the executable's folder; nullopt undoes it.
void set_converter_dir_for_tests(std::optional<std::filesystem::path> dir);

}  // namespace tiru
