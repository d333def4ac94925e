#include "docs/step_native.h"

#include <signal.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <fmt/format.h>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/child_process.h"
#include "core/sys_error.h"
#include "core/utf8.h"
#include "docs/step_native_folder.h"

namespace tiru {

void to_json(Json& json, const StepProgress& progress) {
  json = Json{{"kind", progress.kind}, {"phase", progress.phase}, {"progress", progress.progress}};
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kUnavailable = "stepNativeUnavailable";
constexpr const char* kCancelled = "stepCancelled";

// Running converters by job id. Lock order: `running` before `cancelled`.
struct Jobs {
  std::mutex running_mutex;
  std::unordered_map<std::uint32_t, pid_t> running;
  std::mutex cancelled_mutex;
  std::unordered_set<std::uint32_t> cancelled;

  void add(std::uint32_t job, pid_t pid) {
    std::lock_guard lock(running_mutex);
    running.insert_or_assign(job, pid);  // a second conversion under a running id takes its place
  }
  // False when a later conversion under the same id has taken the entry over.
  bool remove(std::uint32_t job, pid_t pid) {
    std::lock_guard lock(running_mutex);
    auto it = running.find(job);
    if (it == running.end() || it->second != pid) return false;
    running.erase(it);
    return true;
  }
  // The child is killed only while its entry is here, so it has not been reaped yet and its
  // process id cannot belong to another process.
  void cancel(std::uint32_t job) {
    std::lock_guard lock(running_mutex);
    auto it = running.find(job);
    if (it == running.end()) return;
    {
      std::lock_guard mark(cancelled_mutex);
      cancelled.insert(job);
    }
    ::kill(it->second, SIGKILL);
  }
  bool take_cancel_mark(std::uint32_t job) {
    std::lock_guard lock(cancelled_mutex);
    return cancelled.erase(job) > 0;
  }
};

Jobs& jobs() {
  static Jobs instance;
  return instance;
}

// A child's entry in the job table; it leaves the table before the child can be reaped, also
// when the conversion is left early.
class JobEntry {
 public:
  JobEntry(std::uint32_t job, pid_t pid) : job_(job), pid_(pid) { jobs().add(job, pid); }
  ~JobEntry() {
    if (!removed_) jobs().remove(job_, pid_);
  }
  JobEntry(const JobEntry&) = delete;
  JobEntry& operator=(const JobEntry&) = delete;

  // False when a later conversion under the same id had taken the entry over.
  bool remove() {
    removed_ = true;
    return jobs().remove(job_, pid_);
  }

 private:
  std::uint32_t job_;
  pid_t pid_;
  bool removed_ = false;
};

std::mutex converter_dir_mutex;
std::optional<fs::path> converter_dir_override;

std::optional<fs::path> converter_path() {
  fs::path dir;
  {
    std::lock_guard lock(converter_dir_mutex);
    if (converter_dir_override) dir = *converter_dir_override;
  }
  std::error_code ec;
  if (dir.empty()) {
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    dir = exe.parent_path();
  }
  fs::path converter = dir / "step2glb";
  if (!fs::is_regular_file(converter, ec)) return std::nullopt;
  return converter;
}

// A line is a progress report when it is a JSON object with a text "phase".
std::optional<StepProgress> parse_progress(std::string_view line) {
  Json json = Json::parse(line, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto phase = json.find("phase");
  if (phase == json.end() || !phase->is_string()) return std::nullopt;
  StepProgress report{"phase", phase->get<std::string>(), std::nullopt};
  auto progress = json.find("progress");
  if (progress != json.end() && progress->is_number()) report.progress = progress->get<double>();
  return report;
}

void relay_progress(int fd, const Channel& on_event) {
  read_lines(fd, [&](std::string_view line) {
    auto report = parse_progress(line);
    if (!report) return;
    try {
      on_event.send(*report);
    } catch (...) {
      // a message that cannot be delivered must not end the conversion
    }
  });
}

std::string failure_code(const ChildExit& exit, bool cancelled) {
  if (cancelled) return kCancelled;
  if (exit.signalled) return "stepNativeCrashed";
  switch (exit.code) {
    case 5: return "stepWriteFailed";
    case 6: return "stepEmpty";
    case 8: return "stepOutOfMemory";
    default: return "stepInvalidFile";
  }
}

}  // namespace

bool step_native_available() { return converter_path().has_value(); }

std::expected<std::string, std::string> step_convert(const std::string& path, std::uint32_t job,
                                                     const Channel& on_event) {
  // A NUL would cut the argument short and convert another file.
  if (path.find('\0') != std::string::npos) return std::unexpected(kUnavailable);
  auto converter = converter_path();
  if (!converter) return std::unexpected(kUnavailable);
  auto folder = open_step_folder(StepFolderOpen::create);
  if (!folder) return std::unexpected(folder.error());
  const fs::path output = step_folder_path() / fmt::format("{}-{}.glb", ::getpid(), job);
  // The interface finds the file by this path; a mangled one would point nowhere.
  if (!is_valid_utf8(output.native())) return std::unexpected(system_error_text(EILSEQ));

  auto child = ChildProcess::spawn({converter->native(), path, output.native()});
  if (!child) return std::unexpected(kUnavailable);
  UniqueFd progress_pipe = child->take_pipe(StdStream::out);
  JobEntry entry(job, child->pid());
  relay_progress(progress_pipe.get(), on_event);
  progress_pipe.reset();

  if (!entry.remove()) {
    // Another conversion took this id over; this child can no longer be cancelled.
    (void)child->wait();
    return std::unexpected(kCancelled);
  }
  auto exit = child->wait();
  if (!exit) return std::unexpected(system_error_text(exit.error()));
  bool cancelled = jobs().take_cancel_mark(job);

  std::error_code ec;
  if (exit->success() && fs::is_regular_file(output, ec)) return output.native();
  ::unlink(output.c_str());
  ::unlink((output.native() + ".part").c_str());
  return std::unexpected(failure_code(*exit, cancelled));
}

void step_cancel(std::uint32_t job) { jobs().cancel(job); }

std::optional<std::uint64_t> system_memory_bytes() {
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return std::nullopt;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(info.totalram), info.mem_unit, &bytes)) return std::nullopt;
  return bytes;
}

void set_converter_dir_for_tests(std::optional<fs::path> dir) {
  std::lock_guard lock(converter_dir_mutex);
  converter_dir_override = std::move(dir);
}

}  // namespace tiru
