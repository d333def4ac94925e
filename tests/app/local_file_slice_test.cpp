// What the asset scheme and the media server serve: regular files in the scope, by their resolved path.
#include "app/bridge/local_file_slice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "core/whole_file.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::TempDir;

// Reads body_length bytes, then asks for one more, which must report end of stream. A stream that
// was only positioned and not limited fails here: "bytes=2-4" has to stop after "234" and not run
// on into "56789".
std::string body_of(const LocalFileSlice& slice) {
  std::string out(slice.body_length, '\0');
  gsize got = 0;
  EXPECT_TRUE(g_input_stream_read_all(slice.body, out.data(), out.size(), &got, nullptr, nullptr));
  out.resize(got);
  char extra;
  EXPECT_EQ(g_input_stream_read(slice.body, &extra, 1, nullptr, nullptr), 0);  // exactly body_length bytes
  return out;
}

TEST(LocalFileSlice, ServesRegularFilesInTheScopeByTheirResolvedPath) {
  TempDir scope_dir;
  TempDir outside;
  testing::write_file(scope_dir / "a.txt", "0123456789");
  testing::write_file(outside / "secret.txt", "secret");
  std::filesystem::create_directory(scope_dir.path() / "folder");
  // A FIFO without a writer blocks a plain read-only open, so the file type has to be found out
  // without waiting on it.
  ASSERT_EQ(::mkfifo((scope_dir / "pipe.mp4").c_str(), 0600), 0);
  std::filesystem::create_symlink(outside / "secret.txt", scope_dir / "out.txt");
  std::filesystem::create_symlink("/proc/self/environ", scope_dir / "environ.txt");
  std::filesystem::create_symlink(scope_dir / "a.txt", scope_dir / "in.txt");
  const AssetScope scope({scope_dir.path().string() + "/**"}, "");
  // This pattern matches every absolute path, so the 403 rows that use it show that /proc and /dev
  // are refused even when the scope's pattern would admit them.
  const AssetScope everything({"/**"}, "");
  const std::string outside_scope(kOutsideAssetScope);
  const std::string not_regular(kNotARegularFile);

  struct Case {
    const AssetScope* scope;
    std::string path;
    std::optional<std::string> range;
    unsigned status;
    // The expected body when a stream comes back, otherwise the expected error text. The 416 row
    // has neither compared, only its status.
    std::string body_or_error;
  };
  // a.txt holds ten bytes at offsets 0 to 9. "bytes=-3" counts from the end and starts at offset
  // 7, giving "789"; "bytes=10-" starts just past the last byte, hence 416. The two links differ
  // by target: in.txt resolves inside the scope and is served, out.txt resolves outside and is
  // refused.
  const std::vector<Case> cases{
      {&scope, scope_dir / "a.txt", std::nullopt, 200, "0123456789"},
      {&scope, scope_dir / "a.txt", "bytes=2-4", 206, "234"},
      {&scope, scope_dir / "a.txt", "bytes=-3", 206, "789"},
      {&scope, scope_dir / "a.txt", "bytes=10-", 416, ""},
      {&scope, scope_dir / "in.txt", std::nullopt, 200, "0123456789"},
      {&scope, scope_dir / "out.txt", std::nullopt, 403, outside_scope},
      {&scope, scope_dir / "environ.txt", std::nullopt, 403, outside_scope},
      {&everything, scope_dir / "environ.txt", std::nullopt, 403, outside_scope},
      {&everything, "/proc/self/environ", std::nullopt, 403, outside_scope},
      {&everything, "/dev/zero", std::nullopt, 403, outside_scope},
      {&scope, outside / "secret.txt", std::nullopt, 403, outside_scope},
      {&scope, scope_dir / "folder", std::nullopt, 404, not_regular},
      {&scope, scope_dir / "pipe.mp4", std::nullopt, 404, not_regular},
      {&scope, scope_dir / "missing.txt", std::nullopt, 404, "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.range.value_or(""));
    const auto started = std::chrono::steady_clock::now();
    auto slice = open_local_file_slice(*c.scope, c.path, c.range);
    // Turns an open that stalls for a while, as on the pipe or a device, into a failure of its own
    // row.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(slice.status, c.status);
    if (slice.body) {
      EXPECT_EQ(body_of(slice), c.body_or_error);
      // The size is that of the whole file, also for a 206 whose body has three bytes.
      EXPECT_EQ(slice.size, 10u);
    } else if (c.status != 416) {
      EXPECT_EQ(slice.error, c.body_or_error);
    }
  }
}

}  // namespace
}  // namespace tiru
