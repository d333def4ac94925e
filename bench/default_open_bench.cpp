// Where the default-application groups stand: one status read against `gio mime` asking the
// same database for the same types (the peer), one process per type as a script would.
// Medians of five runs, with the desktop entry installed (scripts/install_desktop_entry.sh):
// ./tiru_bench --benchmark_filter=DefaultOpen
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/desktop/default_open.h"

namespace tiru::default_open {
namespace {

std::vector<std::string> group_mimes() {
  std::vector<std::string> mimes;
  for (const Group& group : groups())
    for (const Extension& ext : group.exts)
      if (std::find(mimes.begin(), mimes.end(), ext.mime) == mimes.end()) mimes.emplace_back(ext.mime);
  return mimes;
}

void BM_DefaultOpenStatus(benchmark::State& state) {
  const Store nothing_recorded;
  if (!system_platform().own_id()) state.SkipWithError("the desktop entry is not installed: the status answers at once");
  for (auto _ : state) benchmark::DoNotOptimize(status_with(system_platform(), nothing_recorded));
}

void BM_DefaultOpenGioMimePeer(benchmark::State& state) {
  const auto mimes = group_mimes();
  for (auto _ : state) {
    for (const auto& mime : mimes) {
      char* argv[] = {const_cast<char*>("gio"), const_cast<char*>("mime"), const_cast<char*>(mime.c_str()), nullptr};
      char* out = nullptr;
      g_spawn_sync(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                   &out, nullptr, nullptr, nullptr);
      g_free(out);
    }
  }
}

BENCHMARK(BM_DefaultOpenStatus)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DefaultOpenGioMimePeer)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tiru::default_open
