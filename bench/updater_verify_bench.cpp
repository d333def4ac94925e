// Verifying a 200 MB update package: our streamed check against `minisign -V` as the peer. Both read the
// same file signed (prehashed) by minisign; the counters give the peak resident memory (ours: this
// process; the peer's: its largest child). Downloading it from a loopback server (Python's http.server):
// our streamed download against curl writing the same file (the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/updater/minisign.h"
#include "app/updater/update_http.h"
#include "bench_dir.h"
#include "core/base64.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

// Times verifying and downloading one signed package, each against a command-line tool doing the
// same job. Signed makes the package, key and signature in a folder that lives as long as the
// process, and Served runs a Python web server over that folder. Both are function-local statics
// built on first use, and each carries a ready flag that the benchmarks check before their timed
// loop, so a missing tool skips a benchmark instead of ending the run. Peak memory comes from
// getrusage, for this process or for its children.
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

  // Starts from an empty folder, so nothing from an earlier run is reused; the destructor removes
  // it again at exit.
  Signed() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      // The inner scope closes the stream, which flushes the last bytes to disk before minisign
      // reads the package.
      std::ofstream out(package, std::ios::binary);
      std::mt19937_64 random(7);
      // 200 blocks of 1 MiB make 209,715,200 bytes. The block is refilled before each write, so
      // its contents do not repeat.
      std::string block(1 << 20, '\0');
      for (int mib = 0; mib < 200; ++mib) {
        for (auto& byte : block) byte = static_cast<char>(random());
        out << block;
      }
    }
    // With stdin at /dev/null the tool cannot sit waiting for an answer at a prompt.
    std::string quiet = " >/dev/null 2>&1 </dev/null";
    // Signing needs the key from the first command, so && runs it only if that one succeeded;
    // ready stays false if either fails.
    ready = std::system(("minisign -G -W -p '" + key.string() + "' -s '" + (dir / "bench.key").string() + "'" + quiet).c_str()) == 0 &&
            std::system(("minisign -S -s '" + (dir / "bench.key").string() + "' -m '" + package.string() + "'" + quiet).c_str()) == 0;
  }
  ~Signed() { fs::remove_all(dir); }
};

Signed& fixture() {
  static Signed made;
  return made;
}

// On Linux ru_maxrss is in KiB and is a high-water mark that never falls, so it also covers
// whatever ran earlier in the process. For RUSAGE_CHILDREN it is the largest child already waited
// for, which leaves out the web server while it is running.
long peak_kib(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss;
}

void BM_VerifyPackage(benchmark::State& state) {
  Signed& made = fixture();
  if (!made.ready) return state.SkipWithError("minisign could not make the fixture");
  // Key and signature are read and parsed once, before the loop, so the timing covers verify_file
  // alone.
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

// A free loopback port, asked of the system.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialised, so the port is 0 and bind lets the kernel choose one; getsockname then reads
  // it back, and ntohs turns it into host byte order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Serves the package's folder on 127.0.0.1 while the benchmarks run.
struct Served {
  pid_t pid = -1;
  std::string url;
  bool ready = false;

  explicit Served(const Signed& made) {
    const std::string port = std::to_string(free_port());
    pid = ::fork();
    // The child turns into the server. If exec fails, _exit ends it without running static
    // destructors, which would otherwise delete the parent's fixture folder.
    if (pid == 0) {
      ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1", "--directory",
               made.dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    url = "http://127.0.0.1:" + port + "/" + made.package.filename().string();
    // The server needs a moment to start listening, so curl retries refused connections up to 20
    // times, a second apart. It asks for the first byte only, as a probe.
    ready = std::system(("curl -sf --retry 20 --retry-connrefused --retry-delay 1 -r 0-0 -o /dev/null '" + url + "'").c_str()) == 0;
  }
  // The guard matters when fork failed: pid is then -1, and kill(-1) would signal every process
  // the user may signal. Waiting after the signal reaps the child.
  ~Served() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

// fixture() completes before this static does, so at exit the server is destroyed first, while the
// folder it serves still exists.
Served& server() {
  static Served served(fixture());
  return served;
}

void BM_DownloadPackage(benchmark::State& state) {
  Signed& made = fixture();
  Served& served = server();
  if (!made.ready || !served.ready) return state.SkipWithError("the fixture or its server could not start");
  const fs::path target = made.dir / "downloaded.zip";
  for (auto _ : state) {
    // O_TRUNC makes every iteration write the file from empty. Opening and closing it are part of
    // the measured time.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto fetched = updater::download_package(served.url, updater::Route{}, fd, 1ull << 30, {[](auto) {}, [](auto) {}});
    ::close(fd);
    if (!fetched) state.SkipWithError(fetched.error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(made.package)));
  state.counters["peak_rss_mib"] = static_cast<double>(peak_kib(RUSAGE_SELF)) / 1024;
}
BENCHMARK(BM_DownloadPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlDownloadFloor(benchmark::State& state) {
  Signed& made = fixture();
  Served& served = server();
  if (!made.ready || !served.ready) return state.SkipWithError("the fixture or its server could not start");
  // With -f curl exits non-zero on an HTTP error, so an error page is not timed as a download.
  const std::string command = "curl -sf -o '" + (made.dir / "curl.zip").string() + "' '" + served.url + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(made.package)));
  state.counters["peak_rss_mib"] = static_cast<double>(peak_kib(RUSAGE_CHILDREN)) / 1024;
}
BENCHMARK(BM_CurlDownloadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tiru
