// Proxy settings as the desktop's settings and the environment can hold them.
#include "app/desktop/system_proxy_candidate.h"
#include "core/utf8.h"
#include "fuzz_input.h"

// Runs the trimming, port and host splitting helpers on the input, then builds an address for two
// schemes from the split parts. It traps when a built address is not valid UTF-8 or holds a NUL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tiru::system_proxy;
  const std::string_view text = tiru::fuzz::text_of(data, size);
  (void)trim_white_space(text);
  (void)port_number(text);
  const HostPort parts = split_host_port(text);
  for (const char* scheme : {"http", "socks5h"}) {
    // A port that does not parse becomes 8080, so the host is still tried.
    auto url = candidate(scheme, parts.host, port_number(parts.port).value_or(8080));
    if (url && (!tiru::is_valid_utf8(*url) || url->find('\0') != std::string::npos)) __builtin_trap();
  }
  return 0;
}
