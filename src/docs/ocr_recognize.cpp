// Recognition on Tesseract with the English, Simplified and Traditional Chinese models. Each call
// has its own engine: an engine must never be shared between threads.
#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "docs/audio_meta_trim.h"
#include "docs/ocr.h"

namespace tiru::ocr {
namespace {

constexpr const char* languages = "chi_sim+chi_tra+eng";

struct PixRelease {
  void operator()(Pix* p) const { pixDestroy(&p); }
};
struct TextRelease {
  void operator()(char* t) const { delete[] t; }
};

// Process-wide settings, made once before any engine runs: the libraries stay quiet
// on standard error (the core keeps no log).
void quiet_libraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    setMsgSeverity(L_SEVERITY_NONE);
    tesseract::TessBaseAPI settings;
    settings.SetVariable("debug_file", "/dev/null");
  });
}

std::unexpected<std::string> failed(std::string_view description) {
  return std::unexpected(fmt::format("ocr-failed: {}", description));
}

}  // namespace

std::expected<std::vector<std::string>, std::string> recognize(const Bytes& image) {
  quiet_libraries();
  l_int32 format = 0, width = 0, height = 0, bps = 0, spp = 0, colormap = 0;
  if (pixReadHeaderMem(image.data(), image.size(), &format, &width, &height, &bps, &spp, &colormap) != 0 ||
      width <= 0 || height <= 0)
    return failed("the data is not an image in a supported format");
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > max_pixels)
    return failed(fmt::format("the image is too large ({}×{} pixels)", width, height));

  // The engine's thread teams shrink while the machine is busy (other recognitions included):
  // fixed teams spinning on shared cores made a recognition many times slower.
  omp_set_dynamic(1);
  tesseract::TessBaseAPI engine;
  if (engine.Init(nullptr, languages, tesseract::OEM_LSTM_ONLY) != 0) return std::unexpected("ocr-unavailable");
  engine.SetVariable("preserve_interword_spaces", "1");  // else Chinese comes out with a space between characters
  engine.SetPageSegMode(tesseract::PSM_AUTO);

  std::unique_ptr<Pix, PixRelease> pix(pixReadMem(image.data(), image.size()));
  if (!pix) return failed("the image could not be decoded");
  engine.SetImage(pix.get());
  if (engine.Recognize(nullptr) != 0) return failed("text recognition did not complete");

  std::vector<std::string> lines;
  std::unique_ptr<tesseract::ResultIterator> it(engine.GetIterator());
  if (!it) return lines;
  do {
    std::unique_ptr<char, TextRelease> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
    if (!text) continue;
    std::string line(text.get());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();  // the line terminator
    if (!trim_unicode_space(line).empty()) lines.push_back(std::move(line));
  } while (it->Next(tesseract::RIL_TEXTLINE));
  return lines;
}

}  // namespace tiru::ocr
