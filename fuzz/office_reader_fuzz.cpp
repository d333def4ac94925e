// Office packages as they arrive from anywhere: the index, the ranges and the pictures of the scheme.
#include "docs/office_package.h"
#include "docs/office_scheme.h"
#include "fuzz_input.h"

namespace {

std::string hex(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tiru;
  const std::string path = fuzz::input_file("input.docx", data, size);
  (void)office_package::index(path);
  (void)office_package::read_office_range(path, 0, 64);
  for (const char* entry : {"word/media/image1.png", "xl/media/image1.png"})
    (void)office_scheme_response("office://localhost/" + hex(path) + "." + hex(entry), "tiru://localhost");
  return 0;
}
