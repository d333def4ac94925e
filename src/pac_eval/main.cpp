// Evaluates a proxy auto-configuration script for one address. Reads two lines from standard
// input (the script's address, then the address to ask about) and writes the script's answer,
// such as "PROXY proxy:8080; DIRECT", to standard output. On any failure it writes nothing and
// exits with 1. The caller kills it when it takes too long.
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "pac_eval/pac_fetch.h"
#include "pac_eval/pac_script.h"

namespace {

constexpr std::size_t kMaxRequest = 64 * 1024;
constexpr std::size_t kMaxScript = 1024 * 1024;

std::string read_request() {
  std::string request;
  char buffer[4096];
  ssize_t got;
  while (request.size() <= kMaxRequest && (got = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
    request.append(buffer, static_cast<std::size_t>(got));
  return request;
}

bool write_all(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t written = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

int main() {
  std::string request = read_request();
  std::size_t first = request.find('\n');
  std::size_t second = first == std::string::npos ? first : request.find('\n', first + 1);
  if (second == std::string::npos) return 1;
  std::string script_url = request.substr(0, first);
  std::string target = request.substr(first + 1, second - first - 1);

  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(target.c_str(), G_URI_FLAGS_NONE, nullptr),
                                                     g_uri_unref);
  if (!uri || !g_uri_get_host(uri.get())) return 1;
  std::optional<std::string> script = tiru::pac_eval::fetch_script(script_url, kMaxScript);
  if (!script) return 1;
  std::optional<std::string> answer = tiru::pac_eval::find_proxy_for_url(*script, target, g_uri_get_host(uri.get()));
  if (!answer || !write_all(*answer)) return 1;
  return 0;
}
