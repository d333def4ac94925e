#pragma once
// Large command replies leave through the loopback server: the web view reads custom-scheme replies in
// small pieces, at about half the speed of a loopback HTTP transfer. Such a reply waits here, under a
// random single-use name, for one fetch from the page that made the call.
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace tiru {

// Below this a reply goes back as the call's own answer. Measured with bench/reply_handoff_bench.ts, the
// loopback road pays for raw bytes from about 32 MiB when idle (0.7x the time at 64 MiB) and sooner under
// load (0.4x at 256 MiB); smaller replies gain little, and JSON text about nothing at any size.
inline constexpr std::size_t kHandoffFrom = std::size_t{32} << 20;
// A reply not fetched by then is dropped (its page went away or never asked).
inline constexpr std::chrono::seconds kHandoffLifetime{60};
// The answer header that sends the page's bridge to the loopback URL for the reply itself.
inline constexpr std::string_view kHandoffHeader = "X-Tiru-Reply-At";

// One reply waiting: JSON text or raw bytes, whichever the command answered.
struct HeldReply {
  std::string content_type;
  std::string text;
  Bytes bytes;
  const void* data() const { return text.empty() ? static_cast<const void*>(bytes.data()) : text.data(); }
  std::size_t size() const { return text.empty() ? bytes.size() : text.size(); }
};

// Held from the main loop, taken from the loopback server's thread.
class ReplyHandoff {
 public:
  using Clock = std::chrono::steady_clock;

  // Keeps the reply; answers its name.
  std::string hold(HeldReply reply, Clock::time_point now = Clock::now());
  // The reply under that name, once; none when unknown, already taken or too old.
  std::shared_ptr<const HeldReply> take(std::string_view name, Clock::time_point now = Clock::now());

 private:
  struct Waiting {
    std::shared_ptr<const HeldReply> reply;
    Clock::time_point since;
  };
  std::mutex mutex_;
  std::map<std::string, Waiting, std::less<>> waiting_;
};

// The loopback path of a held reply below the server's secret.
std::string handoff_path(std::string_view secret, std::string_view name);
// The reply name of a loopback request path ("/<secret>/reply/<name>"); none for other paths or a wrong secret.
std::optional<std::string> handoff_name_from_path(std::string_view path, std::string_view secret);

}  // namespace tiru
