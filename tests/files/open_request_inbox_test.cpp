/*
 * Checks the exchange of open requests and results through files in one data folder. Requests are
 * listed, at most 128 of them and the newest first in line for a place, and removed by name.
 * Results are written to a temporary file, flushed, linked to their final name and made durable by
 * flushing the folder, so that a result appears whole or not at all and is never replaced. The
 * commands find the folder through TIRU_HOME, while write_open_result_file_in_dir is given one.
 * FaultySys counts the system calls and makes single ones fail.
 */
#include "files/open_request_inbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "files/safe_write_test_support.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;
using testing::FaultySys;
using testing::mode_of;
using testing::names_in;
using testing::read_file;
using testing::status_of;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;
using Names = std::vector<std::string>;

// A data folder of its own for one test, through TIRU_HOME.
class Inbox {
 public:
  // The environment belongs to the whole process, so two of these must not be alive at once: the
  // later one would redirect the earlier.
  Inbox() { ::setenv("TIRU_HOME", folder.c_str(), 1); }
  ~Inbox() { ::unsetenv("TIRU_HOME"); }

  // Without a time of their own, requests all carry the same one, so that only their names tell
  // them apart. The time is set after writing, since writing would change it.
  void request(const std::string& name, std::string_view content, time_t mtime = 1'700'000'000) {
    fs::create_directories(folder);
    const std::string path = folder + "/" + name;
    write_file(path, content);
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  // An error becomes a single entry that starts with "error: ", so that lists and failures can be
  // compared in the same way.
  Names listed() {
    auto requests = list_open_request_files();
    if (!requests) return {"error: " + requests.error()};
    Names names;
    for (const auto& r : *requests) names.push_back(r.name);
    return names;
  }

  // The order of these two members matters: folder is built from dir, and both are ready before
  // the constructor's body uses them.
  TempDir dir;
  std::string folder = dir / "data";
};

// Starting at 1000 keeps the numbers four digits long, so that sorting by name and by number
// agree.
std::string request_name(int i) { return "open-request-" + std::to_string(1000 + i) + ".json"; }

TEST(OpenRequestInbox, ListsThe128NewestByName) {
  Inbox inbox;
  // Request 0 gets the time 1,700,000,130 and request 129 gets 1,700,000,001, so numbers 128 and
  // 129 are the oldest and fall outside the 128 places.
  for (int i = 0; i < 130; ++i) inbox.request(request_name(i), "{}", 1'700'000'000 + 130 - i);  // 0 is the newest
  Names expected;
  for (int i = 0; i < 128; ++i) expected.push_back(request_name(i));
  EXPECT_EQ(inbox.listed(), expected);

  ASSERT_TRUE(remove_open_request_file(request_name(0)));
  ASSERT_TRUE(remove_open_request_file(request_name(1)));
  // Removing the two newest makes room for the two that were left out, so the list is full again
  // and now ends with number 129.
  EXPECT_EQ(inbox.listed().back(), request_name(129));
  EXPECT_EQ(inbox.listed().size(), 128u);
}

TEST(OpenRequestInbox, EqualTimesCompeteForTheLastPlaceByName) {
  Inbox inbox;
  for (int i = 0; i < 127; ++i) inbox.request(request_name(i), "{}", 1'700'000'100);
  // The 127 newer requests leave one place for two of equal age. The one called z is written
  // first, so y can win by its name but not by the order of creation.
  inbox.request("open-request-z.json", "{}", 1'700'000'000);
  inbox.request("open-request-y.json", "{}", 1'700'000'000);
  const Names listed = inbox.listed();
  ASSERT_EQ(listed.size(), 128u);
  EXPECT_EQ(listed.back(), "open-request-y.json");
}

// One request that cannot be read as text must not hold up the others.
TEST(OpenRequestInbox, LeavesOutWhatIsNotARequest) {
  Inbox inbox;
  inbox.request("open-request-a.json", "{\"path\":\"/a\"}");
  // These bytes are not UTF-8, so the content could not be passed on as text.
  inbox.request("open-request-bad.json", "\xff\xfe");
  // The fixed parts "open-request-" and ".json" take 13 + 5 = 18 bytes, so 223 fillers make 241,
  // one more than is accepted. The name of 240 bytes below is listed.
  inbox.request("open-request-" + std::string(241 - 18, 'x') + ".json", "{}");  // 241 bytes
  inbox.request("open-request-..json", "{}");
  inbox.request("open-request-b.txt", "{}");
  // The name does not fit, but the link made next does have a fitting name and points here.
  // Neither is listed: a link does not count as a request even when its target can be read.
  inbox.request("target.json", "{}");
  ::symlink("target.json", (inbox.folder + "/open-request-link.json").c_str());
  fs::create_directories(inbox.folder + "/open-request-dir.json");
  inbox.request("open-request-" + std::string(240 - 18, 'x') + ".json", "{}");  // 240 bytes

  auto requests = list_open_request_files();
  ASSERT_TRUE(requests) << requests.error();
  Json listed = Json::array();
  for (const auto& r : *requests) listed.push_back(r);
  EXPECT_EQ(listed, (Json{{{"name", "open-request-a.json"}, {"content", "{\"path\":\"/a\"}"}},
                          {{"name", "open-request-" + std::string(240 - 18, 'x') + ".json"}, {"content", "{}"}}}));
}

TEST(OpenRequestInbox, Removal) {
  Inbox inbox;
  inbox.request("open-request-a.json", "{}");
  inbox.request("other.json", "{}");
  fs::create_directories(inbox.folder + "/open-request-dir.json");
  const std::string bad = "非法的 open request 文件名";
  // An empty second text means success. The name with a NUL has 13 + 1 + 5 = 19 bytes, and the
  // length is given so that it is not cut short at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"open-request-a.json", ""},
      {"open-request-a.json", ""},  // gone already: fine
      {"open-request-dir.json", "Is a directory (os error 21)"},
      {"other.json", bad},
      {"open-request-../x.json", bad},
      {"open-request-x.txt", bad},
      {std::string("open-request-\0.json", 19), bad},
      {"open-request-" + std::string(241 - 18, 'x') + ".json", bad},
  };
  for (const auto& [name, error] : cases) {
    auto removed = remove_open_request_file(name);
    EXPECT_EQ(removed ? "" : removed.error(), error) << name;
  }
  // The test never writes README.md; it comes with the use of the data folder through TIRU_HOME. A
  // result written straight into a given folder, as in the next test, has no such companion.
  EXPECT_EQ(names_in(inbox.folder), (Names{"README.md", "open-request-dir.json", "other.json"}));
}

TEST(OpenRequestInbox, AResultIsPublishedOnceFlushedAndComplete) {
  TempDir dir;
  const std::string folder = dir / "data";
  FaultySys faulty;
  {
    ScopedSys scoped(faulty);
    ASSERT_TRUE(write_open_result_file_in_dir(folder, "open-result-1.json", "{\"ok\":true}"));
  }
  EXPECT_EQ(faulty.calls(SysOp::fsync), 2);  // the file, then its folder
  // A link fails when its name exists, unlike a plain rename, which would replace the file. That
  // is what makes the first result final.
  EXPECT_EQ(faulty.calls(SysOp::link), 1);
  const std::string result = folder + "/open-result-1.json";
  EXPECT_EQ(read_file(result), "{\"ok\":true}");
  EXPECT_EQ(mode_of(result), 0600u);
  EXPECT_EQ(names_in(folder), Names{"open-result-1.json"});

  // The inode number identifies the file itself, so an equal number later shows that the result
  // was not replaced by a new file with the same content.
  const ino_t published = status_of(result).st_ino;
  ASSERT_TRUE(write_open_result_file_in_dir(folder, "open-result-1.json", "{\"ok\":true}"));
  EXPECT_EQ(status_of(result).st_ino, published);  // nothing written the second time
  // Repeating the same answer is harmless and succeeds, but a different answer under a published
  // name is refused and the first one stays.
  auto other = write_open_result_file_in_dir(folder, "open-result-1.json", "{\"ok\":false}");
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "OPEN_RESULT_TERMINAL_EXISTS");
  EXPECT_EQ(read_file(result), "{\"ok\":true}");
}

TEST(OpenRequestInbox, RefusedResults) {
  TempDir dir;
  const std::string folder = dir / "data";
  // "open-result-" and ".json" take 12 + 5 = 17 bytes, so 224 fillers give a name of 241. The last
  // case has a good name but one byte of content more than the 65,536 allowed.
  const std::pair<std::string, std::string> cases[] = {
      {"result.json", "{}"},
      {"open-result-../x.json", "{}"},
      {"open-result-x.txt", "{}"},
      {"open-result-" + std::string(241 - 17, 'x') + ".json", "{}"},
      {"open-result-2.json", std::string(65'537, 'x')},
  };
  for (const auto& [name, content] : cases) {
    auto written = write_open_result_file_in_dir(folder, name, content);
    ASSERT_FALSE(written) << name;
    EXPECT_EQ(written.error(), "非法的 open result");
  }
  // The checks come before any work on disk, so not even the folder has been created.
  EXPECT_FALSE(fs::exists(folder));
  // The longest name and content: the temporary name stays within a folder entry's limit.
  auto longest = write_open_result_file_in_dir(folder, "open-result-" + std::string(240 - 17, 'x') + ".json",
                                               std::string(65'536, 'x'));
  EXPECT_TRUE(longest) << longest.error();
  EXPECT_EQ(names_in(folder).size(), 1u);
}

TEST(OpenRequestInbox, PublishingFailures) {
  const std::string content = "{\"ok\":true}";
  struct Case {
    const char* what;
    std::function<void(FaultySys&, const std::string& folder)> arrange;
    std::string answer;  // empty for success
    bool published;
  };
  const std::string target_name = "open-result-1.json";
  // The outcome follows from what stands under the final name. An equal answer from someone else
  // is as good as our own and succeeds; a different one turns the failed link into an error. When
  // the second flush fails, that of the folder, the error is reported although the complete result
  // stays in place.
  const Case cases[] = {
      {"temporary file cannot be created", [](FaultySys& f, auto&) { f.fail(SysOp::open, EACCES); },
       "Permission denied (os error 13)", false},
      {"disk full", [](FaultySys& f, auto&) { f.fail(SysOp::write, ENOSPC); }, "No space left on device (os error 28)",
       false},
      {"link fails", [](FaultySys& f, auto&) { f.fail(SysOp::link, EIO); }, "OPEN_RESULT_PUBLISH:Input/output error (os error 5)",
       false},
      {"another publisher was faster with the same answer",
       [&](FaultySys& f, const std::string& folder) { f.before(SysOp::link, [=] { write_file(folder + "/" + target_name, content); }); },
       "", true},
      {"another publisher was faster with another answer",
       [&](FaultySys& f, const std::string& folder) { f.before(SysOp::link, [=] { write_file(folder + "/" + target_name, "{}"); }); },
       "OPEN_RESULT_PUBLISH:File exists (os error 17)", true},
      {"folder flush fails", [](FaultySys& f, auto&) { f.fail(SysOp::fsync, EIO, 2); },
       "OPEN_RESULT_DIR_SYNC:Input/output error (os error 5)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string folder = dir / "data";
    fs::create_directories(folder);
    FaultySys faulty;
    // The faults are set up before ScopedSys makes them effective, so the counts begin with the
    // call under test.
    c.arrange(faulty, folder);
    ScopedSys scoped(faulty);
    auto written = write_open_result_file_in_dir(folder, target_name, content);
    EXPECT_EQ(written ? "" : written.error(), c.answer);
    // Whatever step fails, the folder holds the result or nothing.
    EXPECT_EQ(names_in(folder), c.published ? Names{target_name} : Names{});  // never a temporary file
  }
}

TEST(OpenRequestInbox, CommandsUseTheDataFolder) {
  Inbox inbox;
  // Inbox only names the folder and does not create it, so this lists a folder without requests:
  // an empty list and no error.
  EXPECT_EQ(inbox.listed(), Names{});
  ASSERT_TRUE(write_open_result_file("open-result-1.json", "{}"));
  EXPECT_EQ(read_file(inbox.folder + "/open-result-1.json"), "{}");
  {
    FaultySys faulty;
    faulty.fail(SysOp::open, EACCES);  // the folder's listing
    ScopedSys scoped(faulty);
    EXPECT_EQ(inbox.listed(), Names{"error: Permission denied (os error 13)"});
  }
  ::setenv("TIRU_HOME", "relative", 1);
  // The variable changes while the Inbox is alive, and all three commands notice: the folder is
  // worked out anew at each call, and a relative path is refused before any file is touched.
  EXPECT_EQ(inbox.listed(), Names{"error: TIRU_HOME 必须是绝对路径"});
  EXPECT_EQ(write_open_result_file("open-result-2.json", "{}").error(), "TIRU_HOME 必须是绝对路径");
  EXPECT_EQ(remove_open_request_file("open-request-1.json").error(), "TIRU_HOME 必须是绝对路径");
}

}  // namespace
}  // namespace tiru
