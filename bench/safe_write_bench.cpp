// Safe writes against the plain road for the same bytes (write a temporary file, flush it, rename it over the
// target), and one pruning pass over a store of 10,000 snapshots (500 files with 20 each), the pass that every
// snapshot pays. Wall-clock time: the figures include the flushes, so they depend on the storage device.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_dir.h"
#include "core/durable_file.h"
#include "files/safe_write.h"
#include "files/snapshot_store.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A fresh folder holding one document of `size` bytes, removed afterwards.
struct Document {
  explicit Document(std::size_t size) : contents{std::string(size, 'a'), std::string(size, 'b')} {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(path, std::ios::binary) << contents[0];
  }
  ~Document() { fs::remove_all(dir); }

  fs::path dir = bench_dir() / "safe-write";
  std::string path = dir / "doc.md";
  std::string root = dir / "recovery";
  std::string contents[2];
};

void BM_SafeWrite(benchmark::State& state) {
  Document doc(static_cast<std::size_t>(state.range(0)));
  int current = 0;
  for (auto _ : state) {
    auto result = safe_write_bytes(doc.root, doc.path, bytes_of(doc.contents[1 - current]),
                                   bytes_of(doc.contents[current]), unix_nanos_now);
    if (!result || result->outcome != "written") {
      state.SkipWithError(result ? "conflict" : result.error().c_str());
      break;
    }
    current = 1 - current;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PlainWriteFlushRename(benchmark::State& state) {
  Document doc(static_cast<std::size_t>(state.range(0)));
  const std::string temp = doc.dir / ".doc.md.tmp";
  int current = 0;
  for (auto _ : state) {
    const std::string& next = doc.contents[1 - current];
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < next.size();) {
      const ssize_t put = ::write(fd, next.data() + done, next.size() - done);
      ok = put > 0;
      done += ok ? static_cast<std::size_t>(put) : 0;
    }
    ok = ok && ::fsync(fd) == 0 && ::close(fd) == 0 && ::rename(temp.c_str(), doc.path.c_str()) == 0;
    if (!ok) {
      state.SkipWithError("plain write failed");
      break;
    }
    current = 1 - current;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SafeWrite)->Arg(4 << 10)->Arg(1 << 20)->Arg(32 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFlushRename)->Arg(4 << 10)->Arg(1 << 20)->Arg(32 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

// 500 files with 20 snapshots each, all within the limits, generated once.
const std::string& store_10k() {
  static const std::string root = [] {
    const fs::path root = bench_dir() / "snapshots-10k";
    if (fs::exists(root / ".complete")) return root.string();
    fs::remove_all(root);
    const std::uint64_t start = unix_nanos_now() - 86'400'000'000'000;  // a day ago
    for (int file = 0; file < 500; ++file) {
      const std::string folder = version_folder(root.string(), "/docs/note-" + std::to_string(file) + ".md");
      fs::create_directories(folder);
      for (int i = 0; i < 20; ++i)
        std::ofstream(folder + "/" + std::to_string(start + file * 20 + i) + "-fnv1a32-e40c292c-1.snapshot") << "a";
    }
    std::ofstream(root / ".complete") << "";
    return root.string();
  }();
  return root;
}

void BM_PruneStoreOf10kSnapshots(benchmark::State& state) {
  const std::string& root = store_10k();
  for (auto _ : state) {
    auto pruned = prune_versions(root, unix_nanos_now() / 1'000'000, "");
    if (!pruned) {
      state.SkipWithError(pruned.error().c_str());
      break;
    }
  }
}
BENCHMARK(BM_PruneStoreOf10kSnapshots)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiru
