// Data files are shared with outside agents that read them at any moment: a write publishes the whole new file
// or nothing, a failure or a crash at any step leaves the old content whole, and links are never followed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "files/app_data.h"
#include "support/data_env.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;
using testing::DataEnv;
using testing::FaultySys;
using testing::read_file;
using testing::SysOp;
using testing::TempDir;
using testing::write_file;

const std::string kOld = "{\"old\":\"the agent may be reading this\"}";
const std::string kNew = "{\"new\":\"the page's next complete record\"}";

// Only the data file itself and the guide: no temporary sibling is ever left behind.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Step {
  const char* name;
  SysOp op;
  int nth;  // counted after the data folder and its guide exist
};

// The calls of one write in order: the exclusive temporary file, its writes (cut into pieces of 8 bytes),
// its flush, its close and the rename over the name.
const Step kSteps[] = {
    {"creating the temporary file", SysOp::open, 1},
    {"writing the temporary file", SysOp::write, 3},
    {"flushing the temporary file", SysOp::fsync, 1},
    {"closing the temporary file", SysOp::close, 1},
    {"renaming it over the name", SysOp::rename, 1},
};

std::string step_name(const ::testing::TestParamInfo<Step>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class AppDataFault : public ::testing::TestWithParam<Step> {};

TEST_P(AppDataFault, FailureLeavesTheOldFileWholeAndNoTemporary) {
  TempDir dir;
  DataEnv env(dir / "data", std::nullopt, std::nullopt);
  ASSERT_TRUE(write_app_data("agent-restart.json", kOld));

  FaultySys faulty;
  faulty.short_writes(8);
  ScopedSys scope(faulty);
  faulty.fail(GetParam().op, EIO, GetParam().nth);
  auto written = write_app_data("agent-restart.json", kNew);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Input/output error (os error 5)");
  EXPECT_EQ(read_file(dir / "data/agent-restart.json"), kOld);
  EXPECT_EQ(names_in(dir / "data"), (std::vector<std::string>{"README.md", "agent-restart.json"}));
}

INSTANTIATE_TEST_SUITE_P(EachStep, AppDataFault, ::testing::ValuesIn(kSteps), step_name);

class AppDataCrash : public ::testing::TestWithParam<Step> {};

TEST_P(AppDataCrash, KilledWriteLeavesOldOrNewInFull) {
  TempDir dir;
  DataEnv env(dir / "data", std::nullopt, std::nullopt);
  ASSERT_TRUE(write_app_data("chat-user-1.jsonl", kOld));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FaultySys faulty;
    faulty.short_writes(8);
    faulty.before(GetParam().op, [] { ::kill(::getpid(), SIGKILL); }, GetParam().nth);
    ScopedSys scoped(faulty);
    (void)write_app_data("chat-user-1.jsonl", kNew);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write ended before its kill point";
  EXPECT_EQ(read_file(dir / "data/chat-user-1.jsonl"), kOld);

  ASSERT_TRUE(write_app_data("chat-user-1.jsonl", kNew));
  EXPECT_EQ(read_app_data("chat-user-1.jsonl"), kNew);
}

INSTANTIATE_TEST_SUITE_P(EachStep, AppDataCrash, ::testing::ValuesIn(kSteps), step_name);

TEST(AppData, LinksAtDataNamesAreNeverFollowed) {
  TempDir dir;
  DataEnv env(dir / "data", std::nullopt, std::nullopt);
  ASSERT_TRUE(read_app_data("anything"));
  write_file(dir / "secret", "outside the data folder");
  fs::create_symlink(dir / "secret", dir / "data/tags.json");

  EXPECT_EQ(read_app_data("tags.json").error(), "Too many levels of symbolic links (os error 40)");
  ASSERT_TRUE(write_app_data("tags.json", kNew));
  EXPECT_EQ(read_file(dir / "secret"), "outside the data folder");
  EXPECT_FALSE(fs::is_symlink(dir / "data/tags.json"));
  EXPECT_EQ(read_app_data("tags.json"), kNew);

  fs::create_symlink(dir / "missing", dir / "data/dangling.json");
  EXPECT_EQ(read_app_data("dangling.json").error(), "Too many levels of symbolic links (os error 40)");
}

}  // namespace
}  // namespace tiru
