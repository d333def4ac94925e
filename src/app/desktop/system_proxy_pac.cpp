#include "app/desktop/system_proxy_pac.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "app/desktop/system_proxy_candidate.h"

extern char** environ;

namespace tiru::system_proxy {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kMaxAnswer = 64 * 1024;

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for `events`; false when the deadline came first.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    pollfd entry{fd, events, 0};
    int ready = ::poll(&entry, 1, left);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool send_all(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    if (!wait_ready(fd, POLLOUT, deadline)) return false;
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno != EINTR && errno != EAGAIN) return false;
    if (sent > 0) bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// The helper's whole answer, or none when it did not end its answer before the deadline.
std::optional<std::string> receive_all(int fd, Clock::time_point deadline) {
  std::string answer;
  char buffer[4096];
  for (;;) {
    if (!wait_ready(fd, POLLIN, deadline)) return std::nullopt;
    ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0) return answer;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::nullopt;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
    if (answer.size() > kMaxAnswer) return std::nullopt;
  }
}

// Starts the helper with `socket` as its standard input and output, nothing as its error output
// and no other file of this process; the script address travels through the socket, never on
// the command line, where other users could read it.
std::optional<pid_t> start_helper(int socket) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string helper = pac_helper_path().string();
  char* argv[] = {helper.data(), nullptr};
  pid_t pid = 0;
  int failed = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) return std::nullopt;
  return pid;
}

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::filesystem::path pac_helper_path() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return self.parent_path() / "tiru-pac-eval";
}

std::vector<std::string> eval_pac(const std::string& script_url, const std::string& target,
                                  std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
  std::optional<pid_t> pid = start_helper(ends[1]);
  ::close(ends[1]);
  if (!pid) {
    ::close(ends[0]);
    return {};
  }
  std::optional<std::string> answer;
  if (send_all(ends[0], script_url + "\n" + target + "\n", deadline) && ::shutdown(ends[0], SHUT_WR) == 0)
    answer = receive_all(ends[0], deadline);
  ::close(ends[0]);
  // The helper exits once it has answered; one that is still running has overstayed.
  ::kill(*pid, SIGKILL);
  reap(*pid);
  return answer ? pac_proxies(*answer) : std::vector<std::string>{};
}

std::vector<std::string> pac_proxies(std::string_view answer) {
  std::vector<std::string> found;
  while (!answer.empty()) {
    std::size_t end = answer.find(';');
    std::string_view entry = trim_white_space(answer.substr(0, end));
    answer = end == std::string_view::npos ? std::string_view() : answer.substr(end + 1);

    std::size_t space = entry.find_first_of(" \t");
    std::string keyword(entry.substr(0, space));
    for (char& c : keyword)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string_view scheme = keyword == "PROXY" || keyword == "HTTP"    ? "http"
                              : keyword == "SOCKS" || keyword == "SOCKS5" ? "socks5h"
                                                                          : "";
    if (scheme.empty() || space == std::string_view::npos) continue;
    HostPort parts = split_host_port(trim_white_space(entry.substr(space)));
    std::optional<std::uint16_t> port = port_number(parts.port);
    if (parts.host.empty() || !port) continue;
    push_unique(found, candidate(scheme, parts.host, *port));
  }
  return found;
}

}  // namespace tiru::system_proxy

