// A save killed at each of its steps in turn: afterwards the file holds the old or the new content in full,
// the store lists complete snapshots only, and the next save goes through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/durable_file.h"
#include "files/safe_write.h"
#include "files/safe_write_test_support.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;
using testing::as_bytes;
using testing::FaultySys;
using testing::fingerprint_of;
using testing::read_file;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;

const std::string kOld = "the old content, as the user last saved it";
const std::string kNew = "the new content, edited since then";

struct KillPoint {
  const char* step;
  SysOp op;  // the process dies just before this call ...
  int nth;   // ... the nth of its kind (writes are cut into pieces of 8 bytes)
  bool replaced;
};

// The order of a save's calls: snapshot (writes, flush, link, folder flush), then the temporary file (mode,
// writes, flush, flush), the rename and the folder flush.
const KillPoint kKillPoints[] = {
    {"in the middle of writing the snapshot", SysOp::write, 3, false},
    {"before the snapshot is flushed", SysOp::fsync, 1, false},
    {"before the snapshot is published", SysOp::link, 1, false},
    {"after the snapshot, before its folder is flushed", SysOp::fsync, 2, false},
    {"before the temporary file gets its mode", SysOp::fchmod, 1, false},
    {"in the middle of writing the temporary file", SysOp::write, 8, false},
    {"after the temporary file, before it is flushed", SysOp::fsync, 3, false},
    {"after the temporary file was flushed", SysOp::fsync, 4, false},
    {"before the rename", SysOp::rename, 1, false},
    {"after the rename, before the folder is flushed", SysOp::fsync, 5, true},
};

class SafeWriteCrash : public ::testing::TestWithParam<KillPoint> {};

TEST_P(SafeWriteCrash, LeavesOldOrNewAndCompleteSnapshotsOnly) {
  const KillPoint& point = GetParam();
  TempDir dir;
  const std::string root = dir / "recovery";
  const std::string path = dir / "a.md";
  write_file(path, kOld);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FaultySys faulty;
    faulty.short_writes(8);
    faulty.before(point.op, [] { ::kill(::getpid(), SIGKILL); }, point.nth);
    ScopedSys scoped(faulty);
    (void)safe_write_bytes(root, path, as_bytes(kNew), as_bytes(kOld), unix_nanos_now);
    ::_exit(0);  // reaching this means the kill point was never reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended without reaching its kill point";

  const std::string content = read_file(path);
  EXPECT_EQ(content, point.replaced ? kNew : kOld);

  auto versions = list_versions_in_folder(version_folder(root, path));
  ASSERT_TRUE(versions) << versions.error();
  for (const auto& version : *versions) {
    EXPECT_EQ(version.size, kOld.size()) << version.id;
    EXPECT_EQ(version.fingerprint, fingerprint_of(kOld));
    EXPECT_EQ(read_file(version_folder(root, path) + "/" + version.id), kOld);
  }

  auto next = safe_write_bytes(root, path, as_bytes("after the crash"), as_bytes(content), unix_nanos_now);
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(next->outcome, "written");
  EXPECT_EQ(read_file(path), "after the crash");
  EXPECT_EQ(read_file(*next->snapshot_path), content);
}

INSTANTIATE_TEST_SUITE_P(EachStep, SafeWriteCrash, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& info) {
                           std::string name = info.param.step;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace tiru
