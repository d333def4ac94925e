// Document services on fixtures generated once under $TIRU_BENCH_DIR (default /tmp/tiru-bench): the skeleton of
// a 200 MB Word package with 2,000 pictures against `unzip -l` listing the same package, and inlining a page
// with 500 local pictures. Figures are wall-clock time; unzip's include its process start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "docs/html_inlining.h"
#include "docs/office_package.h"
#include "docs/zip_writer.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

// Times reading the index of a large Word package and inlining a page full of pictures, with unzip
// listing the same package as the peer. Each fixture function builds its file on first use, keeps
// the path in a function-local static and reuses a file already on disk, so a changed recipe takes
// effect only once the old file is deleted. The benchmarks fetch their path before the timed loop,
// which keeps generation out of the figures, and a failed step throws.
fs::path bench_dir() {
  const char* dir = std::getenv("TIRU_BENCH_DIR");
  return dir ? dir : "/tmp/tiru-bench";
}

// Keeps the low 8 bits of each 64-bit draw. The generator comes in by reference so that successive
// pictures differ, while the callers' fixed seeds make a rebuilt fixture identical.
Bytes random_bytes(std::mt19937_64& random, std::size_t size) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns a view into the string, which must outlive it. A temporary passed inside a call to add
// lasts until that call has returned.
std::span<const std::uint8_t> text_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// 2,000 pictures of 100,000 bytes each and the usual parts with a 1 MB document.
const fs::path& word_package_200mb() {
  // If the lambda throws, the static stays uninitialised and the next call tries again.
  static const fs::path path = [] {
    const fs::path path = bench_dir() / "pictures-200mb.docx";
    if (fs::exists(path)) return path;
    fs::create_directories(path.parent_path());
    std::mt19937_64 random(2);
    std::string document = "<w:document><w:body>";
    // These paragraphs come to 92,890 bytes, so the loop below supplies the rest in 6-byte empty
    // ones until the text reaches 1,000,000.
    for (int i = 0; i < 2000; ++i) document += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    while (document.size() < 1'000'000) document += "<w:p/>";
    document += "</w:body></w:document>";
    StoredZipWriter zip;
    auto add = [&zip](const std::string& name, std::span<const std::uint8_t> bytes) {
      if (!zip.add(name, bytes)) throw std::runtime_error("cannot add " + name);
    };
    add("[Content_Types].xml", text_bytes("<Types/>"));
    add("_rels/.rels", text_bytes("<Relationships/>"));
    add("word/document.xml", text_bytes(document));
    add("word/_rels/document.xml.rels", text_bytes("<Relationships/>"));
    for (int i = 1; i <= 2000; ++i) add("word/media/image" + std::to_string(i) + ".png", random_bytes(random, 100'000));
    auto archive = std::move(zip).finish();
    if (!archive) throw std::runtime_error(archive.error());
    write_bytes(path, *archive);
    return path;
  }();
  return path;
}

// page.html beside img/0.png ... img/499.png of 20,000 bytes each.
const fs::path& page_with_500_pictures() {
  static const fs::path page = [] {
    const fs::path folder = bench_dir() / "page-500-pictures";
    const fs::path page = folder / "page.html";
    if (fs::exists(page)) return page;
    fs::create_directories(folder / "img");
    std::mt19937_64 random(3);
    std::string html = "<html><body>\n";
    for (int i = 0; i < 500; ++i) {
      write_bytes(folder / "img" / (std::to_string(i) + ".png"), random_bytes(random, 20'000));
      html += "<p>Picture " + std::to_string(i) + "</p><img src=\"img/" + std::to_string(i) + ".png\">\n";
    }
    html += "</body></html>\n";
    // The page is written after its pictures because its presence is what the check above takes to
    // mean the folder is finished. The temporary stream closes, and so flushes, at the end of this
    // statement.
    std::ofstream(page) << html;
    return page;
  }();
  return page;
}

void BM_read_office_index_200mb_2000_pictures(benchmark::State& state) {
  const std::string path = word_package_200mb();
  std::size_t skeleton = 0;
  for (auto _ : state) {
    auto body = office_package::read_office_index(path);
    if (!body) throw std::runtime_error(body.error());
    skeleton = body->bytes.size();
    benchmark::DoNotOptimize(body->bytes.data());
  }
  state.counters["skeleton_bytes"] = static_cast<double>(skeleton);
}
BENCHMARK(BM_read_office_index_200mb_2000_pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_unzip_list_200mb_2000_pictures(benchmark::State& state) {
  const std::string command = "unzip -l '" + word_package_200mb().string() + "' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) throw std::runtime_error("unzip failed");
}
// The listing runs in a child process, which the default CPU clock of the benchmark does not
// count, so wall-clock time has to decide the number of iterations.
BENCHMARK(BM_unzip_list_200mb_2000_pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_read_html_inlined_500_pictures(benchmark::State& state) {
  const std::string path = page_with_500_pictures();
  std::size_t size = 0;
  for (auto _ : state) {
    auto text = read_html_inlined(path);
    if (!text) throw std::runtime_error(text.error());
    size = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  state.counters["html_bytes"] = static_cast<double>(size);
  // Throughput is based on the size of the inlined result, not on the 10,000,000 bytes of pictures
  // (500 × 20,000) in the fixture.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_read_html_inlined_500_pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tiru
