/*
 * Checks that unpacking a package and making it current are separate steps, and that a failure in
 * either leaves the old version in use. The package tests build a bundle in a temporary folder,
 * write a package file, run unpack_version and, where needed, switch_current, then read folder
 * names, file contents and the `current` link back from disk. Faults come from a FaultySys that
 * ScopedSys puts in place for one scope. The last test asks something else: which kind of
 * installation a program path belongs to, and whether it may update itself.
 */
#include "app/updater/package_install.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/updater/installation.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"
#include "update_zip.h"

namespace tiru::updater {
namespace {

using testing::SysOp;
using testing::TempDir;
using testing::ZipMember;
namespace fs = std::filesystem;

// A bundle with version 1.0.0 installed and current.
struct Bundle {
  // Stays the first member: root and package are initialized from it, and members are initialized
  // in declaration order.
  TempDir dir;
  std::string root = dir / "bundle";
  std::string package = dir / "package.zip";
  Bundle() {
    fs::create_directories(root + "/versions/1.0.0");
    testing::write_file(root + "/versions/1.0.0/bundle.json", R"({"version":"1.0.0"})");
    testing::write_file(root + "/versions/1.0.0/harnic-tiru", "old");
    // The target is relative, so it resolves from the folder that holds `current`.
    fs::create_directory_symlink("versions/1.0.0", root + "/current");
  }
  // Sorted because directory iteration has no fixed order. Every entry counts, so a leftover
  // partial folder shows up in comparisons too.
  std::vector<std::string> versions() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root + "/versions")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(PackageInstall, AGoodPackageBecomesTheCurrentVersion) {
  Bundle bundle;
  testing::write_zip(bundle.package, testing::bundle_members("1.1.0"));
  auto unpacked = unpack_version(bundle.package, bundle.root, "1.1.0");
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error();
  // Unpacking must not move the link: 1.1.0 is on disk by now, yet 1.0.0 stays current until
  // switch_current runs.
  EXPECT_EQ(current_version(bundle.root), "1.0.0");
  auto switched = switch_current(bundle.root, "1.1.0");
  ASSERT_TRUE(switched.has_value()) << switched.error();
  EXPECT_EQ(current_version(bundle.root), "1.1.0");
  EXPECT_EQ(testing::read_file(bundle.root + "/current/share/notes.txt"), "notes");
  // Modes are read through `current`: the program must stay executable, while a data file gets
  // plain 0644.
  EXPECT_EQ(testing::mode_of(bundle.root + "/current/harnic-tiru"), 0755u);
  EXPECT_EQ(testing::mode_of(bundle.root + "/current/share/notes.txt"), 0644u);
  EXPECT_EQ(bundle.versions(), (std::vector<std::string>{"1.0.0", "1.1.0"}));
  // Takes no version name. It runs after the switch and leaves 1.1.0, the version `current` now
  // points to.
  remove_other_versions(bundle.root);
  EXPECT_EQ(bundle.versions(), (std::vector<std::string>{"1.1.0"}));
}

TEST(PackageInstall, HostilePackagesAreRefusedAndChangeNothing) {
  // Adds members to an otherwise good package, so that the addition is the one reason for a
  // refusal.
  auto with = [](std::vector<ZipMember> extra) {
    auto members = testing::bundle_members("1.1.0");
    members.insert(members.end(), extra.begin(), extra.end());
    return members;
  };
  // Takes one member out of a good package, so that its absence is the one reason for a refusal.
  auto without = [](const std::string& name) {
    auto members = testing::bundle_members("1.1.0");
    std::erase_if(members, [&](const ZipMember& member) { return member.name == name; });
    return members;
  };
  // In the last case `share` is a plain file, but the good package already needs a folder of that
  // name for `share/notes.txt`, so the two cannot both be written.
  struct Case {
    const char* name;
    std::vector<ZipMember> members;
    // Limit on the unpacked size. One case lowers it to 4000, which its 4096-byte member exceeds
    // by itself.
    std::uint64_t limit;
    // A part of the expected message, looked up with find, so the text around it may change.
    const char* error;
  } cases[] = {
      {"a symbolic link", with({{"escape", "/etc/passwd", S_IFLNK | 0777}}), kUnpackedLimit, "link or special file"},
      {"an absolute name", with({{"/tmp/owned", "x"}}), kUnpackedLimit, "unsafe name"},
      {"a parent step", with({{"../owned", "x"}}), kUnpackedLimit, "unsafe name"},
      {"a parent step inside", with({{"share/../../owned", "x"}}), kUnpackedLimit, "unsafe name"},
      {"a backslash", with({{"..\\owned", "x"}}), kUnpackedLimit, "unsafe name"},
      {"a set-user-id program", with({{"suid", "x", S_IFREG | 04755}}), kUnpackedLimit, "set-id"},
      {"a set-group-id program", with({{"sgid", "x", S_IFREG | 02755}}), kUnpackedLimit, "set-id"},
      {"a file that says it is a folder", with({{"odd", "x", S_IFDIR | 0755}}), kUnpackedLimit, "link or special file"},
      {"over the size limit", with({{"big", std::string(4096, 'z')}}), 4000, "more than its limit"},
      {"another version", with({{"bundle.json", R"({"version":"1.2.0"})"}}), kUnpackedLimit, "names version"},
      {"no bundle.json", without("bundle.json"), kUnpackedLimit, "bundle.json"},
      {"no program", without("harnic-tiru"), kUnpackedLimit, "has no program"},
      {"the same name twice", with({{"share", "x"}}), kUnpackedLimit, "could not be installed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bundle for each case, so nothing left by one case can cause or hide a failure in the
    // next.
    Bundle bundle;
    testing::write_zip(bundle.package, c.members);
    auto outcome = unpack_version(bundle.package, bundle.root, "1.1.0", c.limit);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_NE(outcome.error().find(c.error), std::string::npos) << outcome.error();
    // The full list is compared, so neither a finished 1.1.0 nor a partial folder may remain.
    EXPECT_EQ(bundle.versions(), (std::vector<std::string>{"1.0.0"}));
    EXPECT_EQ(current_version(bundle.root), "1.0.0");
    EXPECT_FALSE(fs::exists(bundle.dir / "owned"));
  }
}

TEST(PackageInstall, AZipBombStopsAtTheLimit) {
  Bundle bundle;
  auto members = testing::bundle_members("1.1.0");
  // 8 MiB of zero bytes pack into less than 64 KiB, yet unpack to eight times the 1 MiB limit
  // passed below. The size of the zip file therefore says nothing about the space its content
  // needs.
  members.push_back({"bomb", std::string(8 << 20, '\0')});
  testing::write_zip(bundle.package, members);
  EXPECT_LT(fs::file_size(bundle.package), 64u * 1024);
  auto outcome = unpack_version(bundle.package, bundle.root, "1.1.0", 1 << 20);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_NE(outcome.error().find("archive"), std::string::npos) << outcome.error();
  EXPECT_EQ(bundle.versions(), (std::vector<std::string>{"1.0.0"}));
}

TEST(PackageInstall, NotAZipIsAnArchiveError) {
  Bundle bundle;
  // Plain text without any zip structure, so opening the archive is already the step that fails.
  testing::write_file(bundle.package, "<html>not found</html>");
  auto outcome = unpack_version(bundle.package, bundle.root, "1.1.0");
  ASSERT_FALSE(outcome.has_value());
  EXPECT_NE(outcome.error().find("archive could not be opened"), std::string::npos) << outcome.error();
}

// Whatever step fails, no partial folder stays, `current` still names the running version, and a new
// version folder left behind is complete.
TEST(PackageInstall, AFailureAtAnyStepLeavesTheRunningVersionInPlace) {
  // Seven operations times twelve positions give 84 runs. When nth is higher than the number of
  // such calls, nothing fails, so a successful outcome is accepted as well.
  for (SysOp op : {SysOp::open, SysOp::write, SysOp::fsync, SysOp::mkdir, SysOp::rename, SysOp::pread, SysOp::lstat}) {
    for (int nth = 1; nth <= 12; ++nth) {
      SCOPED_TRACE("operation " + std::to_string(static_cast<int>(op)) + ", call " + std::to_string(nth));
      Bundle bundle;
      testing::write_zip(bundle.package, testing::bundle_members("1.1.0"));
      testing::FaultySys faulty;
      std::expected<void, std::string> outcome;
      {
        // The replacement ends with this block, so the checks below read the disk through the real
        // calls. The package was written before it, so no fault can hit the setup.
        ScopedSys scoped(faulty);
        faulty.fail(op, EIO, nth);
        outcome = unpack_version(bundle.package, bundle.root, "1.1.0");
      }
      auto versions = bundle.versions();
      EXPECT_EQ(current_version(bundle.root), "1.0.0");
      EXPECT_TRUE(std::find(versions.begin(), versions.end(), "1.1.0.partial") == versions.end());
      EXPECT_TRUE(std::find(versions.begin(), versions.end(), "1.0.0") != versions.end());
      // An error can come after the new folder has received its final name, so a failed outcome
      // does not mean the folder is absent. Whenever it exists, its files must be whole.
      if (outcome || fs::exists(bundle.root + "/versions/1.1.0")) {
        EXPECT_EQ(testing::read_file(bundle.root + "/versions/1.1.0/share/notes.txt"), "notes");
        EXPECT_EQ(testing::read_file(bundle.root + "/versions/1.1.0/bundle.json"), R"({"version":"1.1.0"})");
      }
    }
  }
}

TEST(PackageInstall, AFailedLinkSwapKeepsTheOldLink) {
  Bundle bundle;
  testing::write_zip(bundle.package, testing::bundle_members("1.1.0"));
  ASSERT_TRUE(unpack_version(bundle.package, bundle.root, "1.1.0").has_value());
  // The swap has two steps that can fail: creating a new link and renaming it over `current`. Both
  // passes share one bundle, so the second also runs on whatever the first left behind.
  for (SysOp op : {SysOp::symlink, SysOp::rename}) {
    testing::FaultySys faulty;
    ScopedSys scoped(faulty);
    faulty.fail(op, ENOSPC);
    auto outcome = switch_current(bundle.root, "1.1.0");
    ASSERT_FALSE(outcome.has_value());
    EXPECT_NE(outcome.error().find("could not be installed"), std::string::npos);
  }
  EXPECT_EQ(current_version(bundle.root), "1.0.0");
  // Listing the whole bundle folder shows that no temporary link stays after a failed swap.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(bundle.root)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"current", "versions"}));
}

TEST(Installation, KindsByWhereTheProgramLies) {
  TempDir dir;
  fs::create_directories(dir / "bundle/versions/1.0.0");
  testing::write_file(dir / "bundle/versions/1.0.0/bundle.json", "{}");
  fs::create_directory_symlink("versions/1.0.0", dir / "bundle/current");
  // Same layout as `bundle`, with a bundle.json too, but without a `current` link. That difference
  // alone makes it a system installation.
  fs::create_directories(dir / "loose/versions/1.0.0");
  testing::write_file(dir / "loose/versions/1.0.0/bundle.json", "{}");
  fs::create_directories(dir / "build");
  // An empty file is enough: its presence beside the program marks a source build.
  testing::write_file(dir / "build/CMakeCache.txt", "");
  fs::create_directories(dir / "usr/bin");
  struct Case {
    std::string executable;
    InstallKind kind;
    const char* refusal;
  } cases[] = {
      {dir / "bundle/versions/1.0.0/harnic-tiru", InstallKind::bundle, ""},
      {dir / "loose/versions/1.0.0/harnic-tiru", InstallKind::system, "package manager"},
      {dir / "build/harnic-tiru", InstallKind::source_build, "built from source"},
      {dir / "usr/bin/harnic-tiru", InstallKind::system, "package manager"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    auto installation = find_installation(c.executable);
    EXPECT_EQ(installation.kind, c.kind);
    auto allowed = require_self_update(installation);
    // An empty refusal means self-update is allowed; the comparison tests whether its first
    // character is the terminator.
    EXPECT_EQ(allowed.has_value(), *c.refusal == 0);
    if (!allowed) {
      EXPECT_NE(allowed.error().find(c.refusal), std::string::npos);
    }
  }
  // A bundle restarts through `current` rather than its versioned path, so after a switch the new
  // version starts. A system installation restarts the executable it is running from.
  EXPECT_EQ(program_to_restart(find_installation(dir / "bundle/versions/1.0.0/harnic-tiru")),
            dir / "bundle/current/harnic-tiru");
  EXPECT_EQ(program_to_restart(find_installation(dir / "usr/bin/harnic-tiru")), "/proc/self/exe");
}

}  // namespace
}  // namespace tiru::updater
