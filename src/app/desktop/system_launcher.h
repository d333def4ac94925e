#pragma once
// Hand-offs to the desktop: show an entry in the file manager, open a link with its default program.
// Both return once the request is on its way; neither waits for the program that takes it.
// Paths and links are passed as data, never through a shell or as a command line's options.
#include <expected>
#include <string>

namespace tiru {

class SystemLauncher {
 public:
  virtual ~SystemLauncher() = default;

  // The error is a text for the page when the request could not be started.
  virtual std::expected<void, std::string> reveal(const std::string& path) = 0;
  virtual std::expected<void, std::string> open_uri(const std::string& uri) = 0;
};

// The process's current launcher: the desktop's unless a test has installed another.
SystemLauncher& system_launcher();

// Makes `replacement` the current launcher for this scope, then restores the previous one.
class ScopedSystemLauncher {
 public:
  explicit ScopedSystemLauncher(SystemLauncher& replacement);
  ~ScopedSystemLauncher();
  ScopedSystemLauncher(const ScopedSystemLauncher&) = delete;
  ScopedSystemLauncher& operator=(const ScopedSystemLauncher&) = delete;

 private:
  SystemLauncher* previous_;
};

}  // namespace tiru
