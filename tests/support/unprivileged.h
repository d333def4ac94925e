#pragma once
// Permission checks do not apply to root, and tests run as root in CI: such cases run in a child process
// that has dropped to the unprivileged user "nobody".
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace tiru::testing {

inline constexpr uid_t kNobody = 65534;

// Runs `body` without privileges and answers what it answered (a note when the child died instead);
// none when privileges cannot be dropped here.
// As root the body runs in a forked child, so it may use plain function calls only (no thread pools).
inline std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
    const std::string answer = body();
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t put = ::write(pipe_fds[1], answer.data() + done, answer.size() - done);
      if (put <= 0) ::_exit(4);
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "unprivileged child ended with status " + std::to_string(status);
  return answer;
}

}  // namespace tiru::testing
