/*
 * Answers HTTP requests from a table of paths on one background thread, one connection at a time.
 * Tests fill the table with answer(), hand out url() and later read paths() to see what was asked
 * for. The table and the record of paths are shared with the thread and guarded by one mutex. A
 * path without an entry gets a 404 with the body "missing".
 */
#pragma once
// A loopback HTTP server that answers GET requests by path, for the updater's feed and packages
// and for linked pages.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_listener.h"

namespace tiru::testing {

struct FeedResponse {
  int status = 200;
  std::string body;
  std::size_t cut_after = std::string::npos;  // close the connection after this many body bytes
  std::string headers = {};                    // more header lines, each ending in "\r\n"
};

class LoopbackFeed {
 public:
  LoopbackFeed() {
    auto listener = listen_on_loopback(8);
    fd_ = listener.fd;
    port_ = listener.port;
    // Started in the constructor body, when the mutex and the maps declared after thread_ already
    // exist.
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackFeed() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    // The shutdown makes the blocked accept fail, which ends serve() and lets this join return.
    thread_.join();
  }
  void answer(const std::string& path, FeedResponse response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Returns a copy in order of arrival, with repeats and unknown paths included.
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }

 private:
  void serve() {
    for (;;) {
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[4096];
      for (ssize_t got; request.find("\r\n\r\n") == std::string::npos && (got = ::recv(client, buffer, sizeof buffer, 0)) > 0;)
        request.append(buffer, static_cast<std::size_t>(got));
      // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, so the path is "/a".
      auto start = request.find(' ') + 1;
      std::string path = request.substr(start, request.find(' ', start) - start);
      FeedResponse response{404, "missing"};
      {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
        // The response is copied under the lock, so a later answer() for the same path can't
        // change it while it is being sent.
        if (auto it = routes_.find(path); it != routes_.end()) response = it->second;
      }
      std::string head = "HTTP/1.1 " + std::to_string(response.status) + " X\r\nConnection: close\r\n";
      // The length is that of the full body even when cut_after shortens it: ten bytes cut after
      // four announce 10 and send 4, which the client sees as a broken transfer. A 204 has no body
      // and so no length.
      if (response.status != 204) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
      head += response.headers;
      std::string reply = head + "\r\n" + response.body.substr(0, response.cut_after);
      ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, FeedResponse> routes_;
  std::vector<std::string> paths_;
};

}  // namespace tiru::testing
