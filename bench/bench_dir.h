#pragma once
// Where the benchmarks keep their fixtures: $TIRU_BENCH_DIR, default /tmp/tiru-bench.
#include <cstdlib>
#include <filesystem>

namespace tiru {

inline std::filesystem::path bench_dir() {
  const char* dir = std::getenv("TIRU_BENCH_DIR");
  return dir ? dir : "/tmp/tiru-bench";
}

}  // namespace tiru
