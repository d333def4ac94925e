/*
 * Checks taking over and giving back the default application for groups of file types, against the
 * real GIO but inside private desktop folders. `apply_change` records the previous handlers in the
 * store, changes the types through a `Platform` and returns the new status, which `status_with`
 * also builds from a platform and a store. GIO keeps its associations for the whole process, so
 * `SetUp` clears them and picks a new support folder before each test. `RecordingPlatform` wraps
 * the real platform where a test must know which changes were made, or whether they overlapped.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "app/desktop/default_open_apply.h"
#include "app/desktop/default_open_gio.h"
#include "app/desktop/default_open_store_file.h"
#include "app/desktop_session_env.h"
#include "support/command_harness.h"

namespace tiru::default_open {
namespace {

namespace fs = std::filesystem;
// Initialised before `main` runs the tests, so the environment already points at the private
// folders when GIO first reads it.
const tiru::testing::DesktopSession& kSession = tiru::testing::desktop_session();

constexpr const char* kViewer = "picture-viewer.test.desktop";
constexpr const char* kNotes = "notes.test.desktop";
constexpr const char* kReader = "reader.test.desktop";
// No desktop entry is written under this id, so it plays the application that was removed after it
// had been recorded.
constexpr const char* kGone = "uninstalled.test.desktop";

// The `applications` folder must exist already, since opening a stream creates no folders; the
// desktop session makes it. `Exec` names `true` because GIO does not load an entry whose program
// it can't find.
void write_entry(const fs::path& data_folder, std::string_view id, std::string_view name, std::string_view mimes) {
  std::ofstream(data_folder / "applications" / id) << "[Desktop Entry]\nType=Application\nName=" << name
                                                   << "\nExec=true %U\nMimeType=" << mimes << "\n";
}

// Counts the changes made through it and how many ran at once; each change takes a while.
class RecordingPlatform : public Platform {
 public:
  // Keeps a reference, so the wrapped platform must outlive this object. Without a `change_time`
  // the changes run with no added delay.
  explicit RecordingPlatform(Platform& real, std::chrono::milliseconds change_time = {})
      : real_(real), change_time_(change_time) {}
  std::optional<std::string> own_id() override { return real_.own_id(); }
  std::optional<std::string> handler(const std::string& mime) override { return real_.handler(mime); }
  std::optional<std::string> app_path(const std::string& id) override { return real_.app_path(id); }
  std::optional<std::string> app_name(const std::string& id) override { return real_.app_name(id); }
  void set_default(const std::string& mime, const std::string& id) override {
    // The increment returns the number of changes now under way, this one included, so two that
    // overlap give 2.
    int now = ++active_;
    max_active_ = std::max(max_active_.load(), now);
    // Holds the change open long enough for a second thread to run into it if nothing keeps them
    // apart.
    std::this_thread::sleep_for(change_time_);
    real_.set_default(mime, id);
    {
      // The counters are atomic, but the vector is not, so it needs the lock.
      std::lock_guard lock(mutex_);
      changes_.emplace_back(mime, id);
    }
    --active_;
  }
  // Returns a copy made under the lock, so the caller can compare it without holding anything.
  std::vector<std::pair<std::string, std::string>> changes() {
    std::lock_guard lock(mutex_);
    return changes_;
  }
  int max_active() const { return max_active_; }

 private:
  Platform& real_;
  std::chrono::milliseconds change_time_;
  std::atomic<int> active_{0};
  std::atomic<int> max_active_{0};
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> changes_;
};

class DefaultOpen : public ::testing::Test {
 protected:
  // Installed once per process, before GIO first looks at the folders.
  static void SetUpTestSuite() {
    // Our entry declares the types of all the groups, while the others cover just some: no other
    // application here takes the video types, and the pdf fallback is left out on purpose. Several
    // tests depend on these gaps, so installing one more entry can change what they prove.
    write_entry(kSession.data_home, kDesktopEntryId, "Harnic Tiru",
                "text/markdown;image/png;image/jpeg;video/mp4;video/quicktime;application/pdf;");
    write_entry(kSession.data_dir, kViewer, "Picture Viewer", "image/png;image/jpeg;");
    write_entry(kSession.data_dir, kNotes, "Notes", "text/markdown;");
    write_entry(kSession.data_dir, kReader, "Reader", "application/pdf;");
    write_entry(kSession.data_dir, find_group("image")->fallback, "Image Fallback", "image/png;image/jpeg;");
    write_entry(kSession.data_dir, find_group("markdown")->fallback, "Text Fallback", "text/markdown;");
  }

  void SetUp() override {
    // Forgets the defaults that an earlier test set, which would otherwise carry over within the
    // process.
    for (const Group& group : groups())
      for (const Extension& ext : group.exts) g_app_info_reset_type_associations(std::string(ext.mime).c_str());
    // The number gives each test its own store path. The folder itself is not created here, so
    // saving has to create it.
    static int count = 0;
    support = kSession.data_home / ("support-" + std::to_string(++count));
    store = support / "default-open.json";
  }

  // Goes straight to the real platform, so a test's preparations do not show up among the changes
  // of a `RecordingPlatform`.
  void set_default(const char* mime, const char* app_id) { platform.set_default(mime, app_id); }
  std::optional<std::string> handler(const char* mime) { return platform.handler(mime); }

  // The default that mimeapps.list names for a type.
  std::string listed_default(const char* mime) {
    // Reads the file itself instead of asking GIO, which shows that the change was really written.
    // The newline before the key ties the match to the start of a line, and the value is cut at
    // the first semicolon: `image/png=a.desktop;b.desktop;` gives `a.desktop`. A type that is not
    // listed gives an empty string.
    std::string text = read_whole_file(kSession.config_home / "mimeapps.list").value_or("");
    std::string key = std::string(mime) + "=";
    std::size_t at = text.find("\n" + key);
    if (at == std::string::npos) return "";
    std::size_t start = at + 1 + key.size();
    std::string value = text.substr(start, text.find('\n', start) - start);
    return value.substr(0, value.find(';'));
  }

  void write_store(std::map<std::string, Previous> records) { ASSERT_TRUE(save(store, Store{std::move(records)})); }

  GioPlatform platform{kDesktopEntryId};
  fs::path support;
  std::optional<fs::path> store;
};

// The result points into `status`, which must outlive it.
const ExtStatus& find_ext(const DefaultOpenStatus& status, std::string_view ext) {
  for (const GroupStatus& group : status.groups)
    for (const ExtStatus& entry : group.exts)
      if (entry.ext == ext) return entry;
  // A reference can't stand for "not found", so a missing extension ends the test with an
  // exception, which GoogleTest reports as a failure.
  throw std::runtime_error("no status for " + std::string(ext));
}

// Covers the ways `previous` is filled in for types that are ours. `md` has a record whose
// application is installed, so the recorded name is shown, not the name in the entry. The
// application recorded for `markdown` is gone and `jpg` has no record, so both show the group's
// fallback. Types that are not ours show null.
TEST_F(DefaultOpen, StatusReportsEachExtensionThroughTheCommandTable) {
  set_default("image/png", kViewer);
  set_default("image/jpeg", kDesktopEntryId);
  set_default("text/markdown", kDesktopEntryId);
  set_default("application/pdf", kReader);
  write_store({{"md", {kNotes, "Notes, when recorded"}}, {"markdown", {kGone, "Uninstalled"}}});

  tiru::testing::CommandHarness h;
  // Points the command at this test's folder, so that it reads the store written above.
  h.app.support_dir = support;
  auto reply = h.call("default_open_status");
  // An empty reply means the table has no such command, so it is tested before the error is read.
  ASSERT_TRUE(reply && !reply->is_error()) << (reply ? reply->error : "unknown command");
  // Our entry declares the video types, yet `current` is null for them: declaring a type does not
  // make an application its default.
  EXPECT_EQ(reply->value, Json::parse(R"({"mode": "linux", "groups": [
    {"id": "markdown", "exts": [
      {"ext": "md", "tiru": true, "current": "Harnic Tiru", "previous": "Notes, when recorded"},
      {"ext": "markdown", "tiru": true, "current": "Harnic Tiru", "previous": "Text Fallback"}]},
    {"id": "image", "exts": [
      {"ext": "png", "tiru": false, "current": "Picture Viewer", "previous": null},
      {"ext": "jpg", "tiru": true, "current": "Harnic Tiru", "previous": "Image Fallback"},
      {"ext": "jpeg", "tiru": true, "current": "Harnic Tiru", "previous": "Image Fallback"}]},
    {"id": "video", "exts": [
      {"ext": "mp4", "tiru": false, "current": null, "previous": null},
      {"ext": "mov", "tiru": false, "current": null, "previous": null}]},
    {"id": "pdf", "exts": [
      {"ext": "pdf", "tiru": false, "current": "Reader", "previous": null}]}]})"));
}

TEST_F(DefaultOpen, WithoutOurDesktopEntryTheModeIsNoneAndNothingChanges) {
  GioPlatform not_installed("harnic-tiru-not-installed.desktop");
  set_default("image/png", kViewer);
  // The store holds a usable record, which shows that the empty fields come from the missing entry
  // and not from a lack of data.
  DefaultOpenStatus status = status_with(not_installed, Store{{{"png", {kViewer, "Picture Viewer"}}}});
  EXPECT_EQ(status.mode, "none");
  for (const GroupStatus& group : status.groups)
    for (const ExtStatus& ext : group.exts) {
      EXPECT_FALSE(ext.tiru);
      EXPECT_EQ(ext.current, std::nullopt);
      EXPECT_EQ(ext.previous, std::nullopt);
    }
  EXPECT_EQ(apply_change(not_installed, store, "image", true).error(), "unsupported");
  EXPECT_EQ(handler("image/png"), kViewer);
}

// Records are kept per extension but changes are made per MIME type: `jpg` and `jpeg` share
// `image/jpeg`, so three records go with two changes.
TEST_F(DefaultOpen, EnableRecordsEachPreviousHandlerAndChangesTheSharedJpegTypeOnce) {
  set_default("image/png", kViewer);
  set_default("image/jpeg", kViewer);
  RecordingPlatform recording(platform);

  auto status = apply_change(recording, store, "image", true);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(recording.changes(), (std::vector<std::pair<std::string, std::string>>{
                                     {"image/png", kDesktopEntryId}, {"image/jpeg", kDesktopEntryId}}));
  EXPECT_EQ(listed_default("image/png"), kDesktopEntryId);
  EXPECT_EQ(listed_default("image/jpeg"), kDesktopEntryId);
  Store saved = load(store);
  EXPECT_EQ(saved.previous.size(), 3u);
  for (const char* ext : {"png", "jpg", "jpeg"}) {
    EXPECT_EQ(saved.previous[ext].id, kViewer);
    EXPECT_EQ(saved.previous[ext].name, "Picture Viewer");
    EXPECT_TRUE(find_ext(*status, ext).tiru);
    EXPECT_EQ(find_ext(*status, ext).previous, "Picture Viewer");
  }
}

TEST_F(DefaultOpen, DisableGivesTheTypesBackAndForgetsTheRecords) {
  set_default("image/png", kViewer);
  set_default("image/jpeg", kViewer);
  ASSERT_TRUE(apply_change(platform, store, "image", true));

  // The first call left three records in the store; this one uses them to give the types back and
  // must then leave none.
  auto status = apply_change(platform, store, "image", false);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(listed_default("image/png"), kViewer);
  EXPECT_EQ(listed_default("image/jpeg"), kViewer);
  EXPECT_TRUE(load(store).previous.empty());
  EXPECT_FALSE(find_ext(*status, "png").tiru);
  EXPECT_EQ(find_ext(*status, "jpeg").current, "Picture Viewer");
}

// `png` has a record that can't be used and `image/jpeg` has none at all; both must end at the
// fallback, which the suite installs.
TEST_F(DefaultOpen, DisableFallsBackWhenTheRecordedApplicationIsGone) {
  set_default("image/png", kDesktopEntryId);
  set_default("image/jpeg", kDesktopEntryId);
  write_store({{"png", {kGone, "Uninstalled"}}});

  ASSERT_TRUE(apply_change(platform, store, "image", false));
  EXPECT_EQ(handler("image/png"), find_group("image")->fallback);
  EXPECT_EQ(handler("image/jpeg"), find_group("image")->fallback);
  EXPECT_TRUE(load(store).previous.empty());
}

TEST_F(DefaultOpen, DisableWithNowhereToGoKeepsTheTypesAndTheRecordForALaterTry) {
  set_default("application/pdf", kDesktopEntryId);
  write_store({{"pdf", {kGone, "Uninstalled"}}});  // and the pdf fallback is not installed either

  // The call succeeds although nothing changed, so a caller has to read the outcome from the
  // returned status. `previous` is empty there because neither the recorded application nor the
  // fallback can take the type.
  auto status = apply_change(platform, store, "pdf", false);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(handler("application/pdf"), kDesktopEntryId);
  EXPECT_EQ(load(store).previous.at("pdf").id, kGone);
  EXPECT_TRUE(find_ext(*status, "pdf").tiru);
  EXPECT_EQ(find_ext(*status, "pdf").previous, std::nullopt);
}

// Giving back applies just to types that are still ours. `image/png` now belongs to another
// application, so it is left alone, and its record goes too, because it no longer describes
// anything to undo.
TEST_F(DefaultOpen, DisableLeavesTypesAnotherApplicationTookMeanwhileAndDropsTheirRecords) {
  set_default("image/png", kViewer);
  set_default("image/jpeg", kViewer);
  ASSERT_TRUE(apply_change(platform, store, "image", true));
  const char* other = find_group("image")->fallback.data();
  set_default("image/png", other);

  // Wrapped after the enabling step, so the list holds the changes of the disabling step alone.
  RecordingPlatform recording(platform);
  ASSERT_TRUE(apply_change(recording, store, "image", false));
  EXPECT_EQ(recording.changes(), (std::vector<std::pair<std::string, std::string>>{{"image/jpeg", kViewer}}));
  EXPECT_EQ(handler("image/png"), other);
  EXPECT_TRUE(load(store).previous.empty());
}

// Enabling twice must not replace the record with the present handler: that would be ourselves,
// and the way back to Notes would be lost.
TEST_F(DefaultOpen, EnablingTypesThatAreAlreadyOursChangesNothingAndKeepsTheRecords) {
  set_default("text/markdown", kDesktopEntryId);
  write_store({{"md", {kNotes, "Notes"}}});
  RecordingPlatform recording(platform);

  auto status = apply_change(recording, store, "markdown", true);
  ASSERT_TRUE(status) << status.error();
  EXPECT_TRUE(recording.changes().empty());
  EXPECT_EQ(load(store).previous.size(), 1u);
  EXPECT_EQ(find_ext(*status, "md").previous, "Notes");
}

// Group names are matched whole and with their letter case, so `images` and `Markdown` do not
// stand for `image` and `markdown`.
TEST_F(DefaultOpen, UnknownGroupIsRefusedExactly) {
  for (const char* group : {"Markdown", "images", ""})
    EXPECT_EQ(apply_change(platform, store, group, true).error(), "unknown group") << group;
}

// The records have to be saved before the first type changes. The other way round, a failed save
// would leave the types taken with no note of whom to give them back to.
TEST_F(DefaultOpen, EnableThatCannotSaveItsRecordsChangesNoType) {
  set_default("image/png", kViewer);
  std::ofstream(kSession.data_home / "not-a-folder") << "x";
  RecordingPlatform recording(platform);

  auto status = apply_change(recording, kSession.data_home / "not-a-folder" / "support" / "default-open.json", "image", true);
  EXPECT_EQ(status.error(), "Not a directory (os error 20)");
  EXPECT_TRUE(recording.changes().empty());
  EXPECT_EQ(handler("image/png"), kViewer);
}

// Loading the store, changing the types and saving must run as one step. If two calls both loaded
// the empty store, the later save would erase the record of the earlier one.
TEST_F(DefaultOpen, ConcurrentChangesRunOneAtATimeAndKeepEveryRecord) {
  set_default("image/png", kViewer);
  set_default("application/pdf", kReader);
  RecordingPlatform slow(platform, std::chrono::milliseconds(100));

  std::thread images([&] { EXPECT_TRUE(apply_change(slow, store, "image", true)); });
  std::thread pdf([&] { EXPECT_TRUE(apply_change(slow, store, "pdf", true)); });
  images.join();
  pdf.join();
  EXPECT_EQ(slow.max_active(), 1);
  Store saved = load(store);
  EXPECT_EQ(saved.previous.at("png").id, kViewer);
  EXPECT_EQ(saved.previous.at("pdf").id, kReader);
}

TEST_F(DefaultOpen, ApplyThroughTheCommandTableSetsAGarbledStoreAsideAndWritesANewOne) {
  set_default("application/pdf", kReader);
  // `SetUp` just names the folder, so it must be created before the damaged file can be written
  // into it.
  fs::create_directories(support);
  std::ofstream(*store) << "garbled {";

  tiru::testing::CommandHarness h;
  h.app.support_dir = support;
  auto reply = h.call("default_open_apply", Json{{"group", "pdf"}, {"enable", true}});
  ASSERT_TRUE(reply && !reply->is_error()) << (reply ? reply->error : "unknown command");
  // `pdf` is the last of the four groups in the status, hence index 3.
  EXPECT_EQ(reply->value["groups"][3],
            Json::parse(R"({"id": "pdf", "exts": [{"ext": "pdf", "tiru": true, "current": "Harnic Tiru",
                            "previous": "Reader"}]})"));
  EXPECT_EQ(load(store).previous.at("pdf").id, kReader);
  int aside = 0;
  // The damaged text must survive under its new name, and it must have been moved exactly once
  // although the command may read the store more than once.
  for (const auto& entry : fs::directory_iterator(support))
    if (entry.path().filename().string().starts_with("default-open.json.bad-")) {
      ++aside;
      EXPECT_EQ(read_whole_file(entry.path()), "garbled {");
    }
  EXPECT_EQ(aside, 1);
}

// Uses no fixture because it reads the desktop entry from the source tree. A type added to a group
// must be added there as well, or this test fails.
TEST(DefaultOpenDesktopEntry, DeclaresEveryTypeOfTheGroups) {
  fs::path entry = fs::path(__FILE__).parent_path() / "../../config/com.quob.harnicvelt.desktop";
  std::string text = read_whole_file(entry).value_or("");
  std::size_t at = text.find("\nMimeType=");
  ASSERT_NE(at, std::string::npos) << entry;
  // The 10 is the length of `\nMimeType=` with its newline, so the text starts at the first type.
  // Below, a semicolon is put in front and each type is searched for with one on both sides, so a
  // type can't match as part of a longer one; the last type in the entry therefore needs its
  // closing semicolon.
  std::string mimes = text.substr(at + 10, text.find('\n', at + 1) - at - 10);
  for (const Group& group : groups())
    for (const Extension& ext : group.exts)
      EXPECT_NE((";" + mimes).find(";" + std::string(ext.mime) + ";"), std::string::npos) << ext.mime;
}

}  // namespace
}  // namespace tiru::default_open
