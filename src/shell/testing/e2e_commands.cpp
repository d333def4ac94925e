#include "shell/testing/e2e_commands.h"

#include <cstdlib>
#include <fstream>

#include "app/windows/native_windows.h"
#include "core/command_binding.h"

namespace tiru::e2e {
namespace {

// Writes a marker file: proves that a call ran (or, by its absence, that it was refused).
std::expected<void, std::string> e2e_write_marker(const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  out << "ran\n";
  if (!out) return std::unexpected("cannot write " + path);
  return {};
}

// `size` bytes of a fixed pattern as a raw reply.
RawBody e2e_raw_bytes(std::uint64_t size) {
  RawBody body;
  body.bytes.resize(size);
  for (std::uint64_t i = 0; i < size; ++i) body.bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) % 256);
  return body;
}

// Sends `count` numbered messages through the channel, then answers the count.
std::uint32_t e2e_channel_burst(std::uint32_t count, const Channel& on_event) {
  for (std::uint32_t i = 0; i < count; ++i) on_event.send(Json{{"index", i}});
  return count;
}

// Drops cannot be scripted under a virtual display: this hands a text/uri-list to the main
// window's drop handler as if it had been dropped at (x, y).
bool e2e_drop_uri_list(const std::string& uri_list, std::uint32_t x, std::uint32_t y) {
  return native_windows().drop_uri_list(kMainWindow, uri_list, x, y);
}

}  // namespace

std::vector<CommandRow> e2e_command_rows() {
  using enum RunMode;
  return {
      command("e2e_write_marker", main, e2e_write_marker, arg::string("path")),
      command("e2e_raw_bytes", task_pool, e2e_raw_bytes, arg::u64("size")),
      command("e2e_channel_burst", task_pool, e2e_channel_burst, arg::u32("count"), arg::channel("onEvent")),
      command("e2e_drop_uri_list", main, e2e_drop_uri_list, arg::string("uriList"), arg::u32("x"), arg::u32("y")),
  };
}

namespace {

void append_line(const char* variable, const std::string& line) {
  const char* log = std::getenv(variable);
  if (!log) return;
  std::ofstream(log, std::ios::app) << line << '\n';
}

}  // namespace

void record_opened_url(const std::string& uri) { append_line("TIRU_E2E_OPENED_URLS", uri); }

std::expected<void, std::string> RecordingLauncher::reveal(const std::string& path) {
  append_line("TIRU_E2E_OPENED_URLS", "reveal " + path);
  return {};
}

std::expected<void, std::string> RecordingLauncher::open_uri(const std::string& uri) {
  record_opened_url(uri);
  return {};
}

void record_exit_code(int code) { append_line("TIRU_E2E_EXIT_CODE", std::to_string(code)); }

}  // namespace tiru::e2e
