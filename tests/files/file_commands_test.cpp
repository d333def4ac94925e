// The file commands through the real command table, with the exact replies the page receives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support/command_harness.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::CommandHarness;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Folds the outcomes of a call into one Json value, so that each check is a single comparison. The
// error is tested before the kind, so a raw command that fails, such as read_file_bytes on a
// missing path, gives {"error": ...} and not {"raw": ...}.
Json answer(CommandHarness& h, const std::string& name, Json args) {
  auto reply = h.call(name, std::move(args));
  if (!reply) return "unknown command";
  if (reply->is_error()) return Json{{"error", reply->error}};
  if (reply->kind == Reply::Kind::raw) return Json{{"raw", reply->bytes}};
  return reply->value;
}

// Stamps access and modification time alike, in whole seconds, and acts on a link itself rather
// than on its target.
void set_mtime(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(FileCommands, PlainFileAccess) {
  TempDir dir;
  CommandHarness h;
  // These four bytes are 中文 in GB18030 and not valid UTF-8, because 0xD6 needs a continuation byte
  // after it and 0xD0 is none. The decoded read must therefore detect the encoding, and the plain
  // read further down must refuse the same file.
  write_file(dir / "gbk.txt", "\xD6\xD0\xCE\xC4");
  const std::string p = dir / "t.txt";

  EXPECT_EQ(answer(h, "write_text_file", {{"path", p}, {"content", "hi"}}), nullptr);
  EXPECT_EQ(answer(h, "read_text_file", {{"path", p}}), "hi");
  EXPECT_EQ(answer(h, "read_text_file_decoded", {{"path", dir / "gbk.txt"}}),
            (Json{{"content", "中文"}, {"encoding", "GB18030"}}));
  EXPECT_EQ(answer(h, "read_text_file_decoded", {{"path", p}}), (Json{{"content", "hi"}, {"encoding", "UTF-8"}}));
  // 0 and 255 are the two ends of the byte range. The same three bytes then come back as a JSON
  // array from read_binary_file and as raw bytes from read_file_bytes.
  EXPECT_EQ(answer(h, "write_binary_file", {{"path", p}, {"data", {0, 255, 7}}}), nullptr);
  EXPECT_EQ(answer(h, "read_binary_file", {{"path", p}}), Json({0, 255, 7}));
  EXPECT_EQ(answer(h, "read_file_bytes", {{"path", p}}), (Json{{"raw", {0, 255, 7}}}));
  // "aGk=" is "hi" in base64. It replaces the three bytes in t.txt, and the copy read back below
  // shows that it did.
  EXPECT_EQ(answer(h, "write_base64_file", {{"path", p}, {"data", "aGk="}}), nullptr);
  EXPECT_EQ(answer(h, "copy_file_to", {{"src", p}, {"dst", dir / "copy"}}), nullptr);
  EXPECT_EQ(read_file(dir / "copy"), "hi");
  // One answer per path, in the order asked; a missing file is false and does not fail the whole
  // call.
  EXPECT_EQ(answer(h, "paths_readable", {{"paths", {p, dir / "missing"}}}), Json({true, false}));

  EXPECT_EQ(answer(h, "read_text_file", {{"path", dir / "gbk.txt"}}),
            (Json{{"error", "stream did not contain valid UTF-8"}}));
  EXPECT_EQ(answer(h, "read_file_bytes", {{"path", dir / "missing"}}),
            (Json{{"error", "No such file or directory (os error 2)"}}));
  // One base64 character carries six bits, too few for a byte, so the length alone is refused.
  EXPECT_EQ(answer(h, "write_base64_file", {{"path", p}, {"data", "a"}}), (Json{{"error", "Invalid input length: 1"}}));
  EXPECT_EQ(answer(h, "copy_file_to", {{"src", dir / "missing"}, {"dst", p}}),
            (Json{{"error", "No such file or directory (os error 2)"}}));
}

TEST(FileCommands, DataFolder) {
  TempDir dir;
  ::setenv("TIRU_HOME", (dir / "data").c_str(), 1);
  CommandHarness h;
  // Nothing has been written under this name yet: a missing data file reads as empty text, not as
  // an error.
  EXPECT_EQ(answer(h, "read_app_data", {{"name", "tags.json"}}), "");
  EXPECT_EQ(answer(h, "write_app_data", {{"name", "tags.json"}, {"content", "{\"version\":1}"}}), nullptr);
  EXPECT_EQ(answer(h, "read_app_data", {{"name", "tags.json"}}), "{\"version\":1}");
  EXPECT_EQ(answer(h, "read_app_data", {{"name", "../x"}}), (Json{{"error", "非法的数据文件名: ../x"}}));
  ::setenv("TIRU_HOME", "relative", 1);
  // The harness was built while the variable was still valid, so this error shows that the folder
  // is looked up after that and not fixed at the start.
  EXPECT_EQ(answer(h, "write_app_data", {{"name", "a"}, {"content", ""}}), (Json{{"error", "TIRU_HOME 必须是绝对路径"}}));
  ::unsetenv("TIRU_HOME");
}

TEST(FileCommands, WorkspaceListing) {
  TempDir dir;
  CommandHarness h;
  std::filesystem::create_directories(dir / "sub/inner");
  write_file(dir / "sub/inner/deep.md", "");
  write_file(dir / "b.md", "12345");
  set_mtime(dir / "b.md", 1700000000);
  // Stamped only after inner exists, since creating an entry in sub changes the folder's own
  // modification time.
  set_mtime(dir / "sub", 1600000000);

  auto listed = answer(h, "list_dir", {{"path", dir.path().string()}});
  ASSERT_TRUE(listed.is_array()) << listed;
  ASSERT_EQ(listed.size(), 2u);
  for (auto& entry : listed) {
    ASSERT_TRUE(entry["ctime"].is_number_unsigned()) << entry;
    entry.erase("ctime");  // the birth time is the file system's own
  }
  // The order of a folder's entries is left open here, so both orders are accepted.
  if (listed[0]["name"] != "b.md") std::swap(listed[0], listed[1]);
  EXPECT_EQ(listed, Json::parse(R"([{"name":"b.md","path":")" + (dir / "b.md") +
                                R"(","is_dir":false,"mtime":1700000000},{"name":"sub","path":")" + (dir / "sub") +
                                R"(","is_dir":true,"mtime":1600000000}])"));

  // A null maxDepth is accepted like an absent limit would be: the walk gets down to
  // sub/inner/deep.md. The two entries are the two files; the folders on the way are not listed.
  auto deep = answer(h, "list_dir_deep", {{"path", dir.path().string()}, {"maxDepth", nullptr}});
  ASSERT_TRUE(deep.contains("entries")) << deep;
  EXPECT_EQ(deep["truncated"], false);
  ASSERT_EQ(deep["entries"].size(), 2u);
  EXPECT_EQ(deep["entries"][1]["path"], dir / "sub/inner/deep.md");
  // Depth 0 keeps to the top folder, so only b.md is found. Leaving sub unvisited already counts
  // as truncated, although one file is well under the limit of five.
  auto capped = answer(h, "list_dir_deep", {{"path", dir.path().string()}, {"maxDepth", 0}, {"maxFiles", 5}});
  EXPECT_EQ(capped["truncated"], true);
  EXPECT_EQ(capped["entries"].size(), 1u);

  // The folder sub is dropped from the answer without an error; size 5 is the length of "12345".
  EXPECT_EQ(answer(h, "stat_files", {{"paths", {dir / "b.md", dir / "sub"}}}),
            Json::parse(R"([{"path":")" + (dir / "b.md") + R"(","name":"b.md","size":5,"mtime":1700000000}])"));
  EXPECT_EQ(answer(h, "is_directory", {{"path", dir / "sub"}}), true);
  EXPECT_EQ(answer(h, "list_dir", {{"path", dir / "b.md"}}), (Json{{"error", "Not a directory (os error 20)"}}));
}

}  // namespace
}  // namespace tiru
