// One recognition of a 2000 × 1500 page (English, Simplified and Traditional Chinese lines drawn by
// ImageMagick): our recognition with its three models against the same engine without the
// Traditional Chinese one, to show what that model costs.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_dir.h"
#include "docs/ocr.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

struct Page {
  fs::path path = bench_dir() / "ocr-page.png";
  Bytes bytes;

  Page() {
    fs::create_directories(path.parent_path());
    std::string lines;
    for (int i = 0; i < 12; ++i) lines += "Line " + std::to_string(i) + " of the report 报告第" + std::to_string(i) + "行 繁體中文測試\n";
    // The text goes in as an argument: Debian's ImageMagick policy refuses @file reads.
    const std::string command = "convert -size 2000x1500 xc:white -font Noto-Sans-CJK-SC -pointsize 40 -fill black -annotate +60+90 '" +
                                lines + "' '" + path.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

Page& page() {
  static Page made;
  return made;
}

void BM_RecognizeWithTraditionalChinese(benchmark::State& state) {
  if (page().bytes.empty()) return state.SkipWithError("ImageMagick could not draw the page");
  for (auto _ : state)
    if (!ocr::recognize(page().bytes)) state.SkipWithError("recognition failed");
}
BENCHMARK(BM_RecognizeWithTraditionalChinese)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The engine set up as ours is, with one model fewer.
void BM_RecognizeWithoutTraditionalChinese(benchmark::State& state) {
  if (page().bytes.empty()) return state.SkipWithError("ImageMagick could not draw the page");
  for (auto _ : state) {
    tesseract::TessBaseAPI engine;
    if (engine.Init(nullptr, "chi_sim+eng", tesseract::OEM_LSTM_ONLY) != 0) return state.SkipWithError("no models");
    engine.SetVariable("preserve_interword_spaces", "1");
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    Pix* pix = pixReadMem(page().bytes.data(), page().bytes.size());
    engine.SetImage(pix);
    if (engine.Recognize(nullptr) != 0) state.SkipWithError("recognition failed");
    std::unique_ptr<char[]> text(engine.GetUTF8Text());
    pixDestroy(&pix);
  }
}
BENCHMARK(BM_RecognizeWithoutTraditionalChinese)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tiru
