/*
 * Checks how file snapshots are named, written, listed, looked up, pruned and served through
 * commands. Tests that need a store build a Store, which owns a temporary folder and a clock held
 * at a chosen time, so names and ages come out as fixed text. Snapshots get there in two ways:
 * snapshot() runs the real write, while plant() puts files of a chosen date and size in place.
 * Failures come from a FaultySys that makes the nth call of one system operation fail, so those
 * tests depend on the order in which the code makes its calls.
 */
#include "files/snapshot_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>

#include "files/safe_write_test_support.h"
#include "support/command_harness.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;
using testing::as_bytes;
using testing::FaultySys;
using testing::fingerprint_of;
using testing::mode_of;
using testing::names_in;
using testing::read_file;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;
using Names = std::vector<std::string>;

// Snapshot names carry nanoseconds while listing and pruning speak in milliseconds; this factor
// links the two, so 5 ms is written as 5000000.
constexpr std::uint64_t kMs = 1'000'000;  // nanoseconds
constexpr std::uint64_t kDayMs = 86'400'000;

std::vector<std::string> ids(const std::vector<FileVersionEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

// A store below a fresh folder, with a clock the test sets.
class Store {
 public:
  // Declared before root, which is built from it: members are initialised in the order of their
  // declaration.
  TempDir dir;
  std::string root = dir / "support/recovery";
  std::uint64_t now_ns = 1'700'000'000'000 * kMs;
  // Reads now_ns at the moment of the call, so a test can set the time after the store is built.
  // It holds the address of this Store, which therefore has to stay where it is and not be copied.
  NanoClock clock = [this] { return now_ns; };

  // The fingerprint is computed from the same content, so the hash and length in the name agree
  // with the bytes. The folders below dir are not made beforehand; the write has to create them.
  std::expected<std::string, std::string> snapshot(const std::string& path, std::string_view content) {
    return write_snapshot_file(root, path, as_bytes(content), fingerprint_of(content), clock);
  }
  // A snapshot file put in place by hand, dated `ms`, of `size` bytes (sparse, so big ones cost nothing).
  std::string plant(const std::string& path, std::uint64_t ms, std::uint64_t size = 1, std::string suffix = "a-b-c") {
    // Going through version_folder() puts planted files where the store looks for the same path
    // text.
    const std::string folder = version_folder(root, path);
    fs::create_directories(folder);
    // The default suffix gives the three parts a listing needs after the time: 5 ms makes
    // 5000000-a-b-c.snapshot, with the fingerprint a:b:c.
    const std::string file = folder + "/" + std::to_string(ms * kMs) + "-" + suffix + ".snapshot";
    write_file(file, "");
    fs::resize_file(file, size);
    return file;
  }
  // Folds a failed listing into a list of one name, so a comparison with the expected names fails
  // and shows the error text instead of reading a value that is not there.
  std::vector<std::string> listed(const std::string& path) {
    auto entries = list_versions_in_folder(version_folder(root, path));
    return entries ? ids(*entries) : Names{"error: " + entries.error()};
  }
};

// Fixed results pin the hash, because with another one the folders already on disk would no longer
// be found. Two spellings of one file keep separate histories.
TEST(SnapshotStore, FolderIsTheFnv1a64OfThePathText) {
  EXPECT_EQ(version_folder("/r", ""), "/r/cbf29ce484222325");
  EXPECT_EQ(version_folder("/r", "a"), "/r/af63dc4c8601ec8c");
  EXPECT_NE(version_folder("/r", "/x/a.md"), version_folder("/r", "/x/./a.md"));  // spellings are not merged
}

TEST(SnapshotStore, WritesAPrivateCompleteSnapshotNamedByTimeAndFingerprint) {
  Store store;
  store.now_ns = 5 * kMs;
  auto path = store.snapshot("/x/a.md", "abc");
  ASSERT_TRUE(path) << path.error();
  const std::string folder = version_folder(store.root, "/x/a.md");
  // The time comes first, then the fingerprint with its colons turned into dashes; its last part,
  // 3, is the length of abc. The listing undoes both: 5000000 / 1000000 = 5 ms, and the dashes
  // become colons again.
  EXPECT_EQ(*path, folder + "/5000000-fnv1a32-1a47e90b-3.snapshot");
  EXPECT_EQ(read_file(*path), "abc");
  EXPECT_EQ(names_in(folder), Names{"5000000-fnv1a32-1a47e90b-3.snapshot"});  // no temporary file stays
  // A snapshot copies a file that may itself be private, so group and others get no access at any
  // of the three levels checked here.
  EXPECT_EQ(mode_of(store.root), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(*path), 0600u);

  auto entries = list_versions_in_folder(folder);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(Json((*entries)[0]), (Json{{"id", "5000000-fnv1a32-1a47e90b-3.snapshot"},
                                       {"createdAtMs", 5},
                                       {"size", 3},
                                       {"fingerprint", "fnv1a32:1a47e90b:3"}}));

  // The same moment and content again: the existing snapshot is never replaced.
  auto again = store.snapshot("/x/a.md", "abc");
  // Same time and same content lead to the same name, so the second write meets EEXIST and answers
  // an error, not a silent success.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "SNAPSHOT_CREATE:File exists (os error 17)");
}

// A name fits when it starts with a decimal number of at most 128 bits, followed by at least three
// parts set off by dashes and the .snapshot ending. 5000000-a-b is one part short, while
// 5000000-a-b- has an empty third part and passes. Further dashes belong to the last part, so
// x-y-z-w becomes x:y:z-w.
TEST(SnapshotStore, ListingTakesOnlyNamesThatFitNewestFirst) {
  TempDir dir;
  const std::string folder = dir / "f";
  // This folder and the symbolic link made below have fitting names, yet both must stay out: the
  // listing takes regular files alone.
  fs::create_directories(folder + "/8000000-a-b-c.snapshot");
  const char* files[] = {
      "123.snapshot",          "12x-a-b-c.snapshot",    "5000000-a-b.snapshot",   "5000000-a-b-.snapshot",
      "+7000000-x-y-z-w.snapshot", "5000001-a-b-c.snapshot", "5000002-a-b-c.snapshot", "6000000-a-b-c.tmp",
      ".6000000-a-b-c.snapshot.1-2.tmp", "1-\xff-b-c.snapshot", "a..b-1-2-3.snapshot",
      "340282366920938463463374607431768211455-a-b-c.snapshot",  // 2^128 - 1
      "340282366920938463463374607431768211456-a-b-c.snapshot",  // 2^128
  };
  for (const char* name : files) write_file(folder + "/" + name, "xy");
  ::symlink("5000002-a-b-c.snapshot", (folder + "/9000000-a-b-c.snapshot").c_str());

  auto entries = list_versions_in_folder(folder);
  ASSERT_TRUE(entries) << entries.error();
  Json listed = Json::array();
  for (const auto& e : *entries) listed.push_back(e);
  // The order follows the number, not the text: +7000000 stands above 5000002 although a plus
  // sorts before a digit. Within one millisecond the larger number goes first. 2^128 - 1
  // nanoseconds are more milliseconds than 64 bits hold, so createdAtMs stops at 2^64 - 1.
  EXPECT_EQ(listed, Json::parse(R"([
    {"id": "340282366920938463463374607431768211455-a-b-c.snapshot", "createdAtMs": 18446744073709551615,
     "size": 2, "fingerprint": "a:b:c"},
    {"id": "+7000000-x-y-z-w.snapshot", "createdAtMs": 7, "size": 2, "fingerprint": "x:y:z-w"},
    {"id": "5000002-a-b-c.snapshot", "createdAtMs": 5, "size": 2, "fingerprint": "a:b:c"},
    {"id": "5000001-a-b-c.snapshot", "createdAtMs": 5, "size": 2, "fingerprint": "a:b:c"},
    {"id": "5000000-a-b-.snapshot", "createdAtMs": 5, "size": 2, "fingerprint": "a:b:"}
  ])"));

  // A path without snapshots has no folder yet, so a missing folder is an empty list; something
  // else in its place is an error.
  EXPECT_EQ(list_versions_in_folder(dir / "missing").value().size(), 0u);
  write_file(dir / "file", "");
  EXPECT_EQ(list_versions_in_folder(dir / "file").error(), "VERSION_LIST:Not a directory (os error 20)");
}

// An id becomes part of a path, so its form is judged first: a slash, a backslash, two points in a
// row, another ending or more than 200 characters make it invalid. An id of good form that matches
// no snapshot is answered as not found.
TEST(SnapshotStore, VersionIdsAreCheckedBeforeTheDisk) {
  Store store;
  store.plant("/x/a.md", 1);
  // Leading zeros make names of any length that still carry a small number.
  const std::string long_name = std::string(200 - std::string("-a-b-c.snapshot").size() - 1, '0') + "1";
  // The suffix has 15 characters, so long_name is 184 zeros and a 1, and its full id is exactly
  // 200 long. One more zero makes 201, the first length refused.
  const std::string too_long_name = "0" + long_name;
  store.plant("/x/a.md", 0, 1, "a-b-c");
  const std::string folder = version_folder(store.root, "/x/a.md");
  write_file(folder + "/" + long_name + "-a-b-c.snapshot", "200");
  write_file(folder + "/" + too_long_name + "-a-b-c.snapshot", "201");
  EXPECT_EQ(store.listed("/x/a.md").size(), 4u);

  const std::pair<std::string, std::string> cases[] = {
      {"../x.snapshot", "VERSION_ID_INVALID"},
      {"a/b.snapshot", "VERSION_ID_INVALID"},
      {"a\\b.snapshot", "VERSION_ID_INVALID"},
      {"a..b.snapshot", "VERSION_ID_INVALID"},
      {"1-fnv1a32-1a47e90b-3", "VERSION_ID_INVALID"},
      {"snapshot", "VERSION_ID_INVALID"},
      {too_long_name + "-a-b-c.snapshot", "VERSION_ID_INVALID"},  // listed, yet out of reach
      {".snapshot", "VERSION_NOT_FOUND"},
      {"2000000-a-b-c.snapshot", "VERSION_NOT_FOUND"},
      {long_name + "-a-b-c.snapshot", folder + "/" + long_name + "-a-b-c.snapshot"},
      {"1000000-a-b-c.snapshot", folder + "/1000000-a-b-c.snapshot"},
  };
  for (const auto& [id, answer] : cases) {
    auto path = validated_version_path(store.root, "/x/a.md", id);
    EXPECT_EQ(path ? *path : path.error(), answer) << id;
  }
}

// A snapshot goes when it is older than kSnapshotMaxAgeMs; at exactly that age it stays, and one
// millisecond more removes it.
TEST(SnapshotStore, PruningByAgeKeepsTheExactCutoff) {
  Store store;
  const std::uint64_t now_ms = 100 * kDayMs;
  store.plant("/a", now_ms - kSnapshotMaxAgeMs, 1);
  store.plant("/a", now_ms - kSnapshotMaxAgeMs - 1, 1);
  store.plant("/b", 1, 1);
  // In unsigned arithmetic now_ms minus this date wraps to a huge age, so a plain subtraction
  // while pruning would take the file for expired.
  store.plant("/b", now_ms + kDayMs, 1);  // dated in the future: never too old
  ASSERT_TRUE(prune_versions(store.root, now_ms, ""));
  EXPECT_EQ(store.listed("/a"), Names{std::to_string((now_ms - kSnapshotMaxAgeMs) * kMs) + "-a-b-c.snapshot"});
  EXPECT_EQ(store.listed("/b"), Names{std::to_string((now_ms + kDayMs) * kMs) + "-a-b-c.snapshot"});
}

// Of the dates 1001 to 1022 the two oldest go, which leaves 1003 as the last one kept. The limit
// counts per source path: /b keeps its three although the store held 25 files.
TEST(SnapshotStore, EachFileKeepsItsTwentyNewest) {
  Store store;
  for (std::uint64_t ms = 1; ms <= 22; ++ms) store.plant("/a", 1000 + ms);
  for (std::uint64_t ms = 1; ms <= 3; ++ms) store.plant("/b", 1000 + ms);
  ASSERT_TRUE(prune_versions(store.root, 2000, ""));
  auto kept = store.listed("/a");
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.back(), "1003000000-a-b-c.snapshot");
  EXPECT_EQ(store.listed("/b").size(), 3u);
}

TEST(SnapshotStore, TheNewSnapshotIsNeverPrunedAway) {
  Store store;
  // Twenty snapshots dated after the clock (it was set back): the new one still stays, and the file keeps twenty.
  const std::uint64_t now_ms = store.now_ns / kMs;
  // The new snapshot is dated now_ms, before the planted ones at now_ms + 1000 to now_ms + 20000,
  // so by date alone it would be the one of 21 to go. Pruning passes it over and takes now_ms +
  // 1000 instead.
  for (std::uint64_t i = 1; i <= 20; ++i) store.plant("/a", now_ms + i * 1000);
  auto path = store.snapshot("/a", "old");
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(read_file(*path), "old");
  auto kept = store.listed("/a");
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.back(), fs::path(*path).filename().string());
  EXPECT_EQ(kept[18], std::to_string((now_ms + 2000) * kMs) + "-a-b-c.snapshot");  // the oldest other one went
}

TEST(SnapshotStore, TheStoreShrinksOldestFirstBelowItsCap) {
  Store store;
  // The cap adds up file lengths over the whole store, not disk blocks, or sparse files would
  // never reach it. Twice 300 MiB and one byte is too much; dropping /a, the oldest, leaves 300
  // MiB and a byte, and pruning stops there.
  const std::uint64_t big = 300ull << 20;  // two of them exceed the 512 MiB cap
  store.plant("/a", 10, big);
  store.plant("/b", 20, big);
  store.plant("/c", 30, 1);
  ASSERT_TRUE(prune_versions(store.root, 40, ""));
  EXPECT_EQ(store.listed("/a"), Names{});
  EXPECT_EQ(store.listed("/b").size(), 1u);
  EXPECT_EQ(store.listed("/c").size(), 1u);

  // The snapshot being kept is passed over; the next oldest goes instead.
  const std::string keep = store.plant("/a", 5, big);
  // The total is back at about 600 MiB with /a, now dated 5, the oldest again. As it is kept, /b
  // goes, which is enough for the newer /c to survive.
  ASSERT_TRUE(prune_versions(store.root, 40, keep));
  EXPECT_EQ(store.listed("/a").size(), 1u);
  EXPECT_EQ(store.listed("/b"), Names{});
  EXPECT_EQ(store.listed("/c").size(), 1u);
}

TEST(SnapshotStore, OversizedContentIsRefusedBeforeAnythingIsCreated) {
  Store store;
  // One byte above the cap: even an otherwise empty store could not hold it, so no pruning would
  // help.
  const std::size_t size = kSnapshotStoreCap + 1;
  // Reserved, never touched: the size alone decides.
  void* memory = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto path = write_snapshot_file(store.root, "/a", std::span(static_cast<const std::uint8_t*>(memory), size),
                                  "fnv1a32:00000000:0", store.clock);
  ::munmap(memory, size);
  // The mapping is released before the assertions, because a failed ASSERT returns from the test
  // at once.
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(), "SNAPSHOT_EXCEEDS_GLOBAL_CAP");
  // The store root lies below support, so its absence shows that the size is checked before the
  // first folder is made.
  EXPECT_FALSE(fs::exists(store.dir / "support"));
}

TEST(SnapshotStore, WriteFailuresLeaveNoSnapshot) {
  struct Case {
    SysOp op;
    int nth;
    int error;
    std::string answer;
  };
  // The rows follow the course of a write: make the folders, open a temporary file, write and sync
  // it, link it to its final name, sync the folder. nth counts calls of one operation, so the
  // first fsync is the file's and the second the folder's. In the last row the final name already
  // exists and has to be taken away again.
  const Case cases[] = {
      {SysOp::mkdir, 1, EACCES, "SNAPSHOT_CREATE_DIR:Permission denied (os error 13)"},
      {SysOp::open, 1, EACCES, "SNAPSHOT_CREATE:Permission denied (os error 13)"},
      {SysOp::write, 1, ENOSPC, "SNAPSHOT_WRITE:No space left on device (os error 28)"},
      {SysOp::fsync, 1, EIO, "SNAPSHOT_WRITE:Input/output error (os error 5)"},
      {SysOp::link, 1, EMLINK, "SNAPSHOT_CREATE:Too many links (os error 31)"},
      {SysOp::fsync, 2, EIO, "SNAPSHOT_DIRECTORY_SYNC:Input/output error (os error 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Store store;
    FaultySys faulty;
    faulty.fail(c.op, c.error, c.nth);
    {
      ScopedSys scoped(faulty);
      auto path = store.snapshot("/a", "abc");
      ASSERT_FALSE(path);
      EXPECT_EQ(path.error(), c.answer);
    }
    EXPECT_EQ(names_in(version_folder(store.root, "/a")), Names{});
  }
}

TEST(SnapshotStore, ASnapshotGoneBeforeTheWriteFailsIt) {
  Store store;
  FaultySys faulty;
  // Empties the folder just before the lstat, as another pruning at the same moment might. The
  // write looks for its snapshot once more after creating it; otherwise it would answer a path
  // with nothing behind it.
  faulty.before(SysOp::lstat, [&] {
    for (const auto& name : names_in(version_folder(store.root, "/a"))) fs::remove(version_folder(store.root, "/a") + "/" + name);
  });
  ScopedSys scoped(faulty);
  auto path = store.snapshot("/a", "abc");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(), "SNAPSHOT_PRUNED_BEFORE_WRITE");
}

TEST(SnapshotStore, PruningFailuresAreAnsweredAsTheyStand) {
  struct Case {
    SysOp op;
    int nth;
    std::string answer;
  };
  // The first open is for the store's root and the second for a version folder, hence the two
  // different list errors.
  const Case cases[] = {
      {SysOp::open, 1, "VERSION_PRUNE_LIST:Input/output error (os error 5)"},
      {SysOp::open, 2, "VERSION_LIST:Input/output error (os error 5)"},
      {SysOp::unlink, 1, "VERSION_PRUNE_EXPIRED:Input/output error (os error 5)"},
      {SysOp::unlink, 2, "VERSION_PRUNE_PER_FILE:Input/output error (os error 5)"},
      {SysOp::unlink, 3, "VERSION_PRUNE_GLOBAL:Input/output error (os error 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Store store;
    const std::uint64_t now_ms = 100 * kDayMs;
    // Each pruning step has one file to delete, which is why the number of the unlink picks the
    // step: first the expired one, then the oldest of the 21 left in /a, then /b, the oldest
    // remaining and at 600 MiB over the cap. Another file due for removal would shift the numbers
    // in the table.
    store.plant("/a", 1);                                           // expired
    for (std::uint64_t i = 1; i <= 21; ++i) store.plant("/a", now_ms - i);  // one too many
    store.plant("/b", now_ms - 100, 600ull << 20);                  // over the cap alone
    store.plant("/c", now_ms - 50, 1);
    FaultySys faulty;
    faulty.fail(c.op, EIO, c.nth);
    ScopedSys scoped(faulty);
    auto pruned = prune_versions(store.root, now_ms, "");
    ASSERT_FALSE(pruned);
    EXPECT_EQ(pruned.error(), c.answer);
  }
}

TEST(SnapshotStore, AFailedPruningFailsTheWriteButKeepsTheSnapshot) {
  Store store;
  const std::uint64_t now_ms = store.now_ns / kMs;
  // With the new snapshot the file has 21, one too many. The unlink that should fix this fails
  // after the snapshot is in place, so here an error from the write does not mean that nothing was
  // stored.
  for (std::uint64_t i = 1; i <= 20; ++i) store.plant("/a", now_ms - i);
  FaultySys faulty;
  faulty.fail(SysOp::unlink, EACCES, 2);  // the first is the temporary name's
  ScopedSys scoped(faulty);
  auto path = store.snapshot("/a", "abc");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(), "VERSION_PRUNE_PER_FILE:Permission denied (os error 13)");
  EXPECT_EQ(store.listed("/a").size(), 21u);
}

// Brings both outcomes of a command into one Json value, so replies and errors are compared in the
// same way.
Json answer(testing::CommandHarness& h, const std::string& name, Json args) {
  auto reply = h.call(name, std::move(args));
  if (reply->is_error()) return Json{{"error", reply->error}};
  return reply->value;
}

TEST(SnapshotStore, Commands) {
  Store store;
  testing::CommandHarness h;
  // The commands find the recovery folder below the support folder themselves, so this has to be
  // the parent of store.root for them to see the store's snapshots.
  h.app.support_dir = store.dir / "support";
  store.now_ns = 7 * kMs;
  ASSERT_TRUE(store.snapshot("/x/a.md", "abc"));
  const std::string id = "7000000-fnv1a32-1a47e90b-3.snapshot";
  const Json args{{"path", "/x/a.md"}, {"versionId", id}};

  EXPECT_EQ(answer(h, "list_file_versions", {{"path", "/x/a.md"}}),
            Json::parse(R"([{"id": "7000000-fnv1a32-1a47e90b-3.snapshot", "createdAtMs": 7, "size": 3,
                              "fingerprint": "fnv1a32:1a47e90b:3"}])"));
  EXPECT_EQ(answer(h, "list_file_versions", {{"path", "/x/other.md"}}), Json::array());
  // Content comes back as an array of byte values, not as text: 97, 98, 99 is abc.
  EXPECT_EQ(answer(h, "read_file_version", args), Json({97, 98, 99}));

  FaultySys faulty;
  {
    ScopedSys scoped(faulty);
    faulty.fail(SysOp::open, EIO, 2);  // the snapshot itself, after its folder was listed
    EXPECT_EQ(answer(h, "read_file_version", args), (Json{{"error", "VERSION_READ:Input/output error (os error 5)"}}));
    // The failed delete leaves the snapshot in place, which is why the same delete can succeed
    // after this block.
    faulty.fail(SysOp::unlink, EBUSY);
    EXPECT_EQ(answer(h, "delete_file_version", args),
              (Json{{"error", "VERSION_DELETE:Device or resource busy (os error 16)"}}));
  }
  EXPECT_EQ(answer(h, "delete_file_version", args), nullptr);
  EXPECT_EQ(answer(h, "list_file_versions", {{"path", "/x/a.md"}}), Json::array());
  EXPECT_EQ(answer(h, "delete_file_version", args), (Json{{"error", "VERSION_NOT_FOUND"}}));
  EXPECT_TRUE(fs::is_directory(version_folder(store.root, "/x/a.md")));  // folders stay

  write_file(version_folder(store.root, "/x/b.md"), "not a folder");
  EXPECT_EQ(answer(h, "list_file_versions", {{"path", "/x/b.md"}}),
            (Json{{"error", "VERSION_LIST:Not a directory (os error 20)"}}));
  EXPECT_EQ(answer(h, "read_file_version", {{"path", std::string("a\0b", 3)}, {"versionId", id}}),
            (Json{{"error", "path contains a NUL character"}}));

  // Without a support folder there is nowhere to look. That is answered as an error, since an
  // empty list would read as a file without snapshots.
  h.app.support_dir.clear();
  const Json no_support{{"error", "APP_DATA:the application-support folder is unknown"}};
  EXPECT_EQ(answer(h, "list_file_versions", {{"path", "/x/a.md"}}), no_support);
  EXPECT_EQ(answer(h, "read_file_version", args), no_support);
  EXPECT_EQ(answer(h, "delete_file_version", args), no_support);
}

}  // namespace
}  // namespace tiru
