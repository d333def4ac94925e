#include "core/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace tiru {
namespace {

// Owns the spawn attributes and file actions for one spawn.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

// Connects one standard stream of the child; the parent's end of a pipe goes to `parent_end`.
// Pipes are close-on-exec so that children spawned at the same time by other threads do not
// inherit each other's ends (which would keep a pipe from ever reaching its end).
int connect_stream(SpawnSetup& setup, int target, ChildStdio mode, UniqueFd& parent_end, UniqueFd& child_end) {
  switch (mode) {
    case ChildStdio::inherit:
      return 0;
    case ChildStdio::null:
      return posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                              target == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    case ChildStdio::pipe: {
      int ends[2];
      if (pipe2(ends, O_CLOEXEC) != 0) return errno;
      bool child_reads = target == STDIN_FILENO;
      parent_end.reset(child_reads ? ends[1] : ends[0]);
      child_end.reset(child_reads ? ends[0] : ends[1]);
      return posix_spawn_file_actions_adddup2(&setup.actions, child_end.get(), target);
    }
  }
  return EINVAL;
}

}  // namespace

std::expected<ChildProcess, int> ChildProcess::spawn(const std::vector<std::string>& argv, ChildOptions options) {
  if (argv.empty()) return std::unexpected(EINVAL);
  SpawnSetup setup;
  std::array<UniqueFd, 3> parent_ends;
  std::array<UniqueFd, 3> child_ends;
  const ChildStdio modes[3] = {options.in, options.out, options.err};
  for (int stream = 0; stream < 3; ++stream) {
    if (int error = connect_stream(setup, stream, modes[stream], parent_ends[stream], child_ends[stream]))
      return std::unexpected(error);
  }

  // Signals this process ignores or blocks (SIGPIPE in a GUI program) must not leak into the child.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  if (int error = posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ))
    return std::unexpected(error);
  return ChildProcess(pid, std::move(parent_ends));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pipes_(std::move(other.pipes_)) {}

ChildProcess::~ChildProcess() {
  for (auto& p : pipes_) p.reset();
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    (void)wait();
  }
}

UniqueFd ChildProcess::take_pipe(StdStream stream) { return std::move(pipes_[static_cast<int>(stream)]); }

std::expected<ChildExit, int> ChildProcess::wait() {
  if (pid_ <= 0) return std::unexpected(ECHILD);
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    int error = errno;
    if (error == ECHILD) pid_ = -1;  // reaped by someone else; nothing left to wait for
    return std::unexpected(error);
  }
  pid_ = -1;
  if (WIFSIGNALED(status)) return ChildExit{true, WTERMSIG(status)};
  return ChildExit{false, WEXITSTATUS(status)};
}

void read_lines(int fd, const std::function<void(std::string_view line)>& on_line) {
  auto deliver = [&](std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    on_line(line);
  };
  std::string pending;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    for (auto end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
      if (pending.empty()) {
        deliver(chunk.substr(0, end));
      } else {
        pending.append(chunk.substr(0, end));
        deliver(pending);
        pending.clear();
      }
      chunk.remove_prefix(end + 1);
    }
    pending.append(chunk);
  }
  if (!pending.empty()) deliver(pending);
}

}  // namespace tiru
