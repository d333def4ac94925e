// Verifying a 200 MB update package: our streamed check against `minisign -V` as the peer. Both read the
// same file signed (prehashed) by minisign; the counters give the peak resident memory (ours: this
// process; the peer's: its largest child).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/updater/minisign.h"
#include "bench_dir.h"
#include "core/base64.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64_of(const std::string& text) {
  return base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Made once: the package, a key pair without password and the signature.
struct Signed {
  fs::path dir = bench_dir() / "updater-verify";
  fs::path package = dir / "package.zip";
  fs::path key = dir / "bench.pub";
  fs::path signature = dir / "package.zip.minisig";
  bool ready = false;

  Signed() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      std::ofstream out(package, std::ios::binary);
      std::mt19937_64 random(7);
      std::string block(1 << 20, '\0');
      for (int mib = 0; mib < 200; ++mib) {
        for (auto& byte : block) byte = static_cast<char>(random());
        out << block;
      }
    }
    std::string quiet = " >/dev/null 2>&1 </dev/null";
    ready = std::system(("minisign -G -W -p '" + key.string() + "' -s '" + (dir / "bench.key").string() + "'" + quiet).c_str()) == 0 &&
            std::system(("minisign -S -s '" + (dir / "bench.key").string() + "' -m '" + package.string() + "'" + quiet).c_str()) == 0;
  }
  ~Signed() { fs::remove_all(dir); }
};

Signed& fixture() {
  static Signed made;
  return made;
}

long peak_kib(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss;
}

void BM_VerifyPackage(benchmark::State& state) {
  Signed& made = fixture();
  if (!made.ready) return state.SkipWithError("minisign could not make the fixture");
  auto key = updater::parse_public_key(base64_of(text_of(made.key))).value();
  auto signature = updater::parse_signature(base64_of(text_of(made.signature))).value();
  for (auto _ : state)
    if (!updater::verify_file(made.package, signature, key)) state.SkipWithError("verification failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(made.package)));
  state.counters["peak_rss_mib"] = static_cast<double>(peak_kib(RUSAGE_SELF)) / 1024;
}
BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MinisignVerifyPeer(benchmark::State& state) {
  Signed& made = fixture();
  if (!made.ready) return state.SkipWithError("minisign could not make the fixture");
  const std::string command = "minisign -V -q -p '" + made.key.string() + "' -m '" + made.package.string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("minisign -V failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(made.package)));
  state.counters["peak_rss_mib"] = static_cast<double>(peak_kib(RUSAGE_CHILDREN)) / 1024;
}
BENCHMARK(BM_MinisignVerifyPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tiru
