// File services against the system tools that do the same work, on fixtures generated once under
// $TIRU_BENCH_DIR (default /tmp/tiru-bench): a tree of 100,000 files, a 256 MiB file and log texts of 5, 50
// and 200 MB.
// The tools run as child processes, so their figures include process start-up (about a millisecond);
// every figure is wall-clock time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "core/fingerprint.h"
#include "core/sys_io.h"
#include "files/plain_file_access.h"
#include "files/workspace_listing.h"

extern char** environ;

namespace tiru {
namespace {

namespace fs = std::filesystem;

// 10 x 10 x 10 folders, 100 files in each of the deepest: three folder levels below the top.
const fs::path& tree_100k() {
  static const fs::path root = [] {
    const fs::path root = bench_dir() / "tree-100k";
    if (fs::exists(root / ".complete")) return root;
    fs::remove_all(root);
    for (int a = 0; a < 10; ++a)
      for (int b = 0; b < 10; ++b)
        for (int c = 0; c < 10; ++c) {
          const fs::path leaf = root / ("a" + std::to_string(a)) / ("b" + std::to_string(b)) / ("c" + std::to_string(c));
          fs::create_directories(leaf);
          for (int f = 0; f < 100; ++f) std::ofstream(leaf / ("note-" + std::to_string(f) + ".md")) << f;
        }
    std::ofstream(root / ".complete") << "";
    return root;
  }();
  return root;
}

const fs::path& file_256mib() {
  static const fs::path path = [] {
    const fs::path path = bench_dir() / "bytes-256mib.bin";
    constexpr std::uintmax_t size = 256ull << 20;
    if (fs::exists(path) && fs::file_size(path) == size) return path;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::mt19937_64 random(1);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::uintmax_t written = 0; written < size; written += block.size() * 8) {
      for (auto& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
    return path;
  }();
  return path;
}

// A log-like text file of `megabytes` MB (lines with quotes, tabs and non-ASCII letters), made once.
fs::path text_file(int megabytes) {
  const fs::path path = bench_dir() / ("log-" + std::to_string(megabytes) + "mb.log");
  const std::uintmax_t size = static_cast<std::uintmax_t>(megabytes) * 1'000'000;
  if (fs::exists(path) && fs::file_size(path) == size) return path;
  fs::create_directories(path.parent_path());
  std::string text;
  text.reserve(size);
  for (std::size_t line = 0; text.size() < size; ++line)
    text += "2026-12-17T08:00:00Z\tINFO\tworker " + std::to_string(line % 97) + " said \"ready\" — état prêt\n";
  text.resize(size - 1);
  text += '\n';
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

// Runs a system tool with its output thrown away and waits for it.
void run_tool(std::vector<std::string> argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
}

void BM_list_dir_deep_whole_tree(benchmark::State& state) {
  const std::string root = tree_100k();
  std::size_t files = 0;
  for (auto _ : state) {
    auto scan = list_dir_deep(root, 10, 1'000'000);
    if (!scan || scan->truncated) throw std::runtime_error("scan failed");
    files = scan->entries.size();
    benchmark::DoNotOptimize(scan);
  }
  state.counters["files"] = static_cast<double>(files);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files));
}
BENCHMARK(BM_list_dir_deep_whole_tree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two ways of writing a reply's text: straight into one buffer, or through a value tree that the JSON
// library serialises with its own check of every string (as replies were written before).
std::string written_reply(const auto& value) { return json_text(value); }
std::string reply_by_value_tree(const auto& value) {
  return Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// From the call to the reply's text, as the page receives it.
template <typename Write>
void BM_list_dir_deep_reply(benchmark::State& state, Write write) {
  const std::string root = tree_100k();
  for (auto _ : state) {
    auto scan = list_dir_deep(root, 10, 1'000'000);
    if (!scan || scan->truncated) throw std::runtime_error("scan failed");
    benchmark::DoNotOptimize(write(*scan));
  }
}
BENCHMARK_CAPTURE(BM_list_dir_deep_reply, written, [](const DeepScan& v) { return written_reply(v); })
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_list_dir_deep_reply, by_value_tree, [](const DeepScan& v) { return reply_by_value_tree(v); })
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_find_type_f(benchmark::State& state) {
  const std::string root = tree_100k();
  for (auto _ : state) run_tool({"find", root, "-type", "f"});
}
BENCHMARK(BM_find_type_f)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same walk with each file's status read, as the listing must do for its times.
void BM_find_type_f_with_times(benchmark::State& state) {
  const std::string root = tree_100k();
  for (auto _ : state) run_tool({"find", root, "-type", "f", "-printf", "%T@ %B@\\n"});
}
BENCHMARK(BM_find_type_f_with_times)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the sidebar asks for: the default caps of 3 levels and 2,000 files.
void BM_list_dir_deep_defaults(benchmark::State& state) {
  const std::string root = tree_100k();
  for (auto _ : state) benchmark::DoNotOptimize(list_dir_deep(root, std::nullopt, std::nullopt));
}
BENCHMARK(BM_list_dir_deep_defaults)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_read_file_bytes_256mib(benchmark::State& state) {
  const std::string path = file_256mib();
  for (auto _ : state) {
    auto body = read_file_bytes(path);
    if (!body) throw std::runtime_error(body.error());
    benchmark::DoNotOptimize(body->bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_read_file_bytes_256mib)->Unit(benchmark::kMillisecond)->UseRealTime();

// One read into one fresh buffer of the whole size: the floor of a whole-file read.
void BM_dd_one_buffer_256mib(benchmark::State& state) {
  const std::string path = file_256mib();
  for (auto _ : state) run_tool({"dd", "if=" + path, "of=/dev/null", "bs=256M", "count=1", "status=none"});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_dd_one_buffer_256mib)->Unit(benchmark::kMillisecond)->UseRealTime();

// read_text_file from the call to the reply's text, by size: the cost should grow linearly.
template <typename Write>
void BM_read_text_file_reply(benchmark::State& state, Write write) {
  const std::string path = text_file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto text = read_text_file(path);
    if (!text) throw std::runtime_error(text.error());
    benchmark::DoNotOptimize(write(*text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK_CAPTURE(BM_read_text_file_reply, written, [](const Utf8Text& v) { return written_reply(v); })
    ->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_read_text_file_reply, by_value_tree, [](const Utf8Text& v) { return reply_by_value_tree(v.text); })
    ->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cat_256mib(benchmark::State& state) {
  const std::string path = file_256mib();
  for (auto _ : state) run_tool({"cat", path});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_cat_256mib)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fingerprint streamed from the file in 64 KiB reads, as the document services do.
void BM_fingerprint_file_256mib(benchmark::State& state) {
  const std::string path = file_256mib();
  std::array<std::uint8_t, 65536> buffer;
  for (auto _ : state) {
    SysFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    SourceFingerprinter fingerprint;
    for (ssize_t got; (got = ::read(fd.get(), buffer.data(), buffer.size())) > 0;)
      fingerprint.update(std::span(buffer.data(), static_cast<std::size_t>(got)));
    benchmark::DoNotOptimize(fingerprint.text());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_fingerprint_file_256mib)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_cksum_256mib(benchmark::State& state) {
  const std::string path = file_256mib();
  for (auto _ : state) run_tool({"cksum", path});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(path)));
}
BENCHMARK(BM_cksum_256mib)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tiru
