/*
 * Checks the file that remembers which application handled an extension before, first as text
 * through `store_text` and `parse_store`, then on disk through `save`, `load` and `set_aside`. A
 * missing file reads as an empty store, while an unreadable one is renamed out of the way first,
 * so its content survives the next save. The disk tests share a fixture that gives each of them a
 * temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/desktop/default_open_store.h"
#include "app/desktop/default_open_store_file.h"

namespace tiru::default_open {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) { return read_whole_file(path).value_or("<missing>"); }

class DefaultOpenStoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` writes the final name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tiru-default-open-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder / "default-open.json";
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  fs::path path;
};

// The records go in as md, jpg, jpeg and must come out as jpeg, jpg, md: `jpeg` sorts before `jpg`
// because `e` is lower than `g`. The whole text is compared, so the spaces and line breaks in the
// literal are part of the check.
TEST(DefaultOpenStore, IsWrittenIndentedWithExtensionsInByteOrderAndNoTrailingNewline) {
  Store store;
  store.previous["md"] = {"notes.desktop", "Notes"};
  store.previous["jpg"] = {"viewer.desktop", "Picture Viewer"};
  store.previous["jpeg"] = {"viewer.desktop", "Picture Viewer"};
  EXPECT_EQ(store_text(store), R"({
  "previous": {
    "jpeg": {
      "id": "viewer.desktop",
      "name": "Picture Viewer"
    },
    "jpg": {
      "id": "viewer.desktop",
      "name": "Picture Viewer"
    },
    "md": {
      "id": "notes.desktop",
      "name": "Notes"
    }
  }
})");
  EXPECT_EQ(store_text(Store{}), "{\n  \"previous\": {}\n}");
}

TEST(DefaultOpenStore, ReadsLenientlyAtTheTopButRefusesBrokenRecords) {
  struct Case {
    const char* text;
    bool readable;
    std::size_t records;
  };
  // Unknown keys are ignored, even when they hold duplicates, but a repeated `previous`, a
  // repeated field in a record, or a missing or wrongly typed `id` or `name` makes the whole store
  // unreadable.
  const Case cases[] = {
      {R"({})", true, 0},
      {R"({"version": 2, "previous": {"md": {"id": "a.desktop", "name": "A", "extra": 1}}})", true, 1},
      {R"({"previous": {"md": {"id": "a.desktop", "name": "A"}, "pdf": {"id": "b.desktop", "name": "B"}}})", true, 2},
      {R"({"other": {"x": {"id": 1, "id": 2}}, "previous": {}})", true, 0},
      {R"({"previous": {}, "previous": {}})", false, 0},
      {R"({"previous": {"md": {"id": "a.desktop", "id": "b.desktop", "name": "A"}}})", false, 0},
      {R"({"previous": {"md": {"id": "a.desktop"}}})", false, 0},
      {R"({"previous": {"md": {"id": 7, "name": "A"}}})", false, 0},
      {R"({"previous": null})", false, 0},
      {R"([])", false, 0},
      {"not json", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    std::optional<Store> store = parse_store(c.text);
    EXPECT_EQ(store.has_value(), c.readable) << c.text;
    // The record count of an unreadable row is not looked at; its 0 is filler.
    if (store) {
      EXPECT_EQ(store->previous.size(), c.records) << c.text;
    }
  }
}

TEST_F(DefaultOpenStoreFile, SavedStoreReadsBackAndLeavesNoTemporaryFile) {
  Store store;
  store.previous["pdf"] = {"reader.desktop", "Reader"};
  ASSERT_TRUE(save(path, store));
  EXPECT_EQ(load(path).previous.at("pdf").name, "Reader");
  EXPECT_FALSE(fs::exists(folder / "default-open.json.tmp"));
}

TEST_F(DefaultOpenStoreFile, SavingWithoutAFolderOrIntoAFileFails) {
  EXPECT_EQ(save(std::nullopt, Store{}).error(), "no app data dir");
  // A plain file in the place of a folder makes the save fail with ENOTDIR, which is 20 on Linux.
  // Unlike a folder without write permission, this also fails for root.
  std::ofstream(folder / "file") << "x";
  EXPECT_EQ(save(folder / "file" / "support" / "default-open.json", Store{}).error(), "Not a directory (os error 20)");
}

TEST_F(DefaultOpenStoreFile, MissingStoreIsEmptyAndStaysMissing) {
  EXPECT_TRUE(load(path).previous.empty());
  EXPECT_TRUE(load(std::nullopt).previous.empty());
  // Reading must not create anything, so the folder still has no entries.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0);
}

TEST_F(DefaultOpenStoreFile, GarbledStoreIsSetAsideWithItsTimeOnTheNextRead) {
  std::ofstream(path) << "{garbled";
  EXPECT_TRUE(load(path).previous.empty());
  EXPECT_FALSE(fs::exists(path));
  std::vector<fs::path> aside;
  // `load` stamps the name with the current time, which the test can't predict, so it lists the
  // folder and compares the prefix.
  for (const auto& entry : fs::directory_iterator(folder)) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(aside[0].filename().string().starts_with("default-open.json.bad-"));
  EXPECT_EQ(read_text(aside[0]), "{garbled");
}

// The time is passed in, so both calls aim at the same name; the second finds it taken and adds
// `-2`.
TEST_F(DefaultOpenStoreFile, SettingAsideInTheSameSecondNeverOverwritesAnEarlierOne) {
  std::ofstream(path) << "first";
  EXPECT_EQ(set_aside(path, 1700000000), folder / "default-open.json.bad-1700000000");
  std::ofstream(path) << "second";
  EXPECT_EQ(set_aside(path, 1700000000), folder / "default-open.json.bad-1700000000-2");
  EXPECT_EQ(read_text(folder / "default-open.json.bad-1700000000"), "first");
  EXPECT_EQ(read_text(folder / "default-open.json.bad-1700000000-2"), "second");
  EXPECT_EQ(set_aside(path, 1700000000), std::nullopt);  // nothing left to move
}

}  // namespace
}  // namespace tiru::default_open
