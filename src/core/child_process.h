#pragma once
// Child processes that are always reaped: waited for, or killed and waited for.
#include <sys/types.h>

#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/unique_fd.h"

namespace tiru {

// Where one of the child's standard streams goes.
enum class ChildStdio { null, pipe, inherit };
enum class StdStream { in = 0, out = 1, err = 2 };

struct ChildOptions {
  ChildStdio in = ChildStdio::null;
  ChildStdio out = ChildStdio::pipe;
  ChildStdio err = ChildStdio::null;
};

// How a child ended: its exit status, or the signal that ended it.
struct ChildExit {
  bool signalled = false;
  int code = 0;
  bool success() const { return !signalled && code == 0; }
};

class ChildProcess {
 public:
  // Starts argv[0] (a path; no search) with this process's environment. The error is an errno
  // value, also when the program cannot be executed.
  static std::expected<ChildProcess, int> spawn(const std::vector<std::string>& argv, ChildOptions options = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child not yet reaped is killed and waited for.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The parent's end of a stream spawned as a pipe; empty once taken or when not piped.
  UniqueFd take_pipe(StdStream stream);
  // Blocks until the child ends and reaps it. The error is an errno value.
  std::expected<ChildExit, int> wait();

 private:
  ChildProcess(pid_t pid, std::array<UniqueFd, 3> pipes) : pid_(pid), pipes_(std::move(pipes)) {}

  pid_t pid_ = -1;  // -1 once reaped or moved from
  std::array<UniqueFd, 3> pipes_;
};

// Reads `fd` to its end and hands over each line without its line feed (a carriage return
// before it is dropped too); a last line without a line feed counts. Lines may be longer than
// the read buffer. A read error ends the reading like the end of the stream.
void read_lines(int fd, const std::function<void(std::string_view line)>& on_line);

}  // namespace tiru
