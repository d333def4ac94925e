// HTML text: the charset sniffing and decoding, and the inlining passes over local references.
#include <filesystem>

#include "docs/html_inlining.h"
#include "docs/html_source.h"
#include "docs/inline_fit.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tiru;
  const std::string& folder = fuzz::scratch_folder();
  static const bool site = [&] {
    const std::string png = "\x89PNG\r\n\x1A\nfuzz";
    return write_whole_file(folder + "/a.png", png, 0600) && write_whole_file(folder + "/s.css", "p{}", 0600);
  }();
  (void)site;
  (void)decode_html_bytes(std::span(data, size));
  (void)inline_html_assets(fuzz::text_of(data, size), folder);
  (void)inline_mime("x.svg", std::span(data, size));
  return 0;
}
