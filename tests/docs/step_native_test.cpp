// The converter driver against a fake converter script: progress, exits, cancel, folders.
#include "docs/step_native.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/sys_error.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

// The fake converter: the input file's name says what it does.
constexpr const char* kFakeConverter = R"(#!/bin/sh
dir='@DIR@'
echo $$ >> "$dir/pids"
name=$(basename "$1")
case "$name" in
  args.step) printf '%s\n' "$@" > "$dir/args"; printf glTF > "$2" ;;
  progress.step) cat "$dir/progress.txt" ;;
  exit-*.step)
    code=${name#exit-}; code=${code%.step}
    [ "$code" != 0 ] && printf x > "$2"
    printf x > "$2.part"
    exit "$code" ;;
  crash.step) kill -9 $$ ;;
  hang.step) echo '{"phase":"read"}'; printf x > "$2.part"; exec sleep 30 ;;
  wait-go.step) echo '{"phase":"read"}'; while [ ! -e "$dir/go" ]; do sleep 0.02; done ;;
esac
)";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Signal 0 only asks whether the process exists. A killed child that nobody has waited for still
// does, so ESRCH shows that it was collected as well as ended.
bool reaped(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Records channel messages and lets a test wait for them while a conversion runs.
class RecordingApp : public AppHandle {
 public:
  void emit(const std::string&, const Json&) override {}
  // Runs on the conversion's thread while the test thread may be inside wait_for, so the list is
  // changed under the mutex.
  void send_channel(const std::string&, std::uint32_t channel, const Json& message) override {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(channel, message);
    arrived_.notify_all();
  }
  fs::path app_support_dir() const override { return "/nonexistent"; }

  // Looks through the messages recorded so far, so one that came before the call counts too. After
  // the timeout it returns false, and a converter that never starts fails the test instead of
  // hanging it.
  bool wait_for(std::uint32_t channel, std::chrono::seconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] {
      for (const auto& [id, message] : messages_)
        if (id == channel) return true;
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::pair<std::uint32_t, Json>> messages_;
};

// A conversion running on its own thread.
class Conversion {
 public:
  // The thread writes to this object's answer_ and sends through app, so both must stay in place
  // until answer() has joined it.
  Conversion(RecordingApp& app, const fs::path& input, std::uint32_t job, std::uint32_t channel)
      : thread_([this, &app, input, job, channel] {
          answer_ = step_convert(input.string(), job, Channel{&app, "main", channel});
        }) {}
  // Joining first makes the thread's write to answer_ visible here. Call it once: a second join
  // throws, and destroying the object with the thread still unjoined ends the program.
  std::expected<std::string, std::string> answer() {
    thread_.join();
    return answer_;
  }

 private:
  // Declared before thread_ because members are initialised in this order: the thread may assign
  // answer_ as soon as it starts.
  std::expected<std::string, std::string> answer_;
  std::thread thread_;
};

// Each test has its own root with separate places for the converter, the temporary folder and the
// inputs. The fake converter goes by the name of its input alone, so no input file is ever
// created.
class StepNativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/step-native-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    temp = root / "temp";
    bin = root / "bin";
    inputs = root / "inputs";
    fs::create_directories(temp);
    fs::create_directories(bin);
    fs::create_directories(inputs);
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir = old;
    ::setenv("TMPDIR", temp.c_str(), 1);
    // Only the path is worked out here. The folder itself is left to step_convert, so that tests
    // can check when it is made and with what mode.
    folder = temp / fmt::format("tiru-step-{}", ::geteuid());
    // bin is still empty at this point, so there is no converter until a test calls
    // install_fake_converter.
    set_converter_dir_for_tests(bin);
  }
  void TearDown() override {
    // The converter folder and TMPDIR outlive the fixture object, so both are put back before the
    // files go.
    set_converter_dir_for_tests(std::nullopt);
    if (old_tmpdir) ::setenv("TMPDIR", old_tmpdir->c_str(), 1);
    else ::unsetenv("TMPDIR");
    fs::remove_all(root);
  }

  // Puts this test's root in place of the marker, whose five characters are the count passed to
  // replace. The script then leaves its pids and arguments in root, outside the folder under test.
  void install_fake_converter(fs::perms perms = fs::perms::owner_all) {
    std::string script = kFakeConverter;
    script.replace(script.find("@DIR@"), 5, root.string());
    write_file(bin / "step2glb", script);
    fs::permissions(bin / "step2glb", perms);
  }
  // The name carries process and job: process 1234 with job 3 writes 1234-3.glb. cleanup_stale
  // decides by that first number.
  fs::path output_for(std::uint32_t job) const { return folder / fmt::format("{}-{}.glb", ::getpid(), job); }
  // One pid per started script, in starting order. The hanging case uses exec, so its sleep keeps
  // the recorded pid. If no script has run there is no file and the list is empty.
  std::vector<pid_t> converter_pids() const {
    std::vector<pid_t> pids;
    std::ifstream in(root / "pids");
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
  }
  Json convert_args(const std::string& input, std::uint32_t job, std::uint32_t channel = 1) const {
    return Json{{"path", (inputs / input).string()}, {"job", job}, {"onEvent", channel}};
  }

  fs::path root, temp, bin, inputs, folder;
  std::optional<std::string> old_tmpdir;
  testing::CommandHarness h;
};

TEST_F(StepNativeTest, WithoutConverterNothingIsAvailableAndNoFolderIsMade) {
  EXPECT_EQ(h.call("step_native_available")->value, Json(false));
  auto reply = h.call("step_convert", convert_args("ok.step", 1));
  // The missing converter is noticed before the output folder is created.
  EXPECT_EQ(reply->error, "stepNativeUnavailable");
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(StepNativeTest, ConverterThatCannotBeExecutedIsUnavailable) {
  // Without an execute bit the file cannot be started, even by root. Availability still answers
  // true, so the refusal comes only when the conversion tries to run it.
  install_fake_converter(fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(h.call("step_native_available")->value, Json(true));
  EXPECT_EQ(h.call("step_convert", convert_args("ok.step", 1))->error, "stepNativeUnavailable");
}

TEST_F(StepNativeTest, ConversionAnswersTheOutputInAPrivateFolder) {
  install_fake_converter();
  auto reply = h.call("step_convert", convert_args("args.step", 3));
  ASSERT_EQ(reply->kind, Reply::Kind::json) << reply->error;
  EXPECT_EQ(reply->value, Json(output_for(3).string()));
  EXPECT_EQ(read_file(output_for(3)), "glTF");
  // The script writes its arguments one per line, so this also shows that there are exactly two:
  // the input and the final output path.
  EXPECT_EQ(read_file(root / "args"), fmt::format("{}\n{}\n", (inputs / "args.step").string(), output_for(3).string()));
  // lstat does not follow links, so a link to a private folder would not pass. The mask 07777 also
  // brings the set-id and sticky bits into the comparison.
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(StepNativeTest, ProgressLinesAreRelayedInOrder) {
  install_fake_converter();
  // Long enough that the line may reach the reader in several pieces, which must be joined before
  // parsing.
  std::string long_phase(20000, 'p');
  // Twelve lines of which six are relayed: those that are objects with a text phase. A missing or
  // non-numeric progress becomes null, numbers pass unclamped as 50 and -3 show, and a carriage
  // return before the line feed does no harm.
  write_file(root / "progress.txt",
             "{\"phase\":\"read\",\"progress\":50}\n"
             "{\"phase\":\"transfer\"}\n"
             "{\"phase\":\"mesh\",\"progress\":0.25,\"extra\":true}\r\n"
             "{\"progress\":1}\n"
             "\n"
             "plain text\n"
             "{\"phase\":5}\n"
             "[\"phase\"]\n"
             "{\"phase\":\"\xff\xfe\"}\n"  // not UTF-8: skipped, reading goes on
             "{\"phase\":\"" + long_phase + "\"}\n"
             "{\"phase\":\"write\",\"progress\":\"half\"}\n"
             "{\"phase\":\"done\",\"progress\":-3}");  // no line feed at the end
  auto reply = h.call("step_convert", convert_args("progress.step", 1, 7));
  EXPECT_EQ(reply->error, "stepInvalidFile");  // exit 0 without an output file

  // The whole message as the page gets it; other fields of a line, such as "extra", are dropped.
  auto phase = [](const std::string& name, Json progress) {
    return Json{{"kind", "phase"}, {"phase", name}, {"progress", progress}};
  };
  std::vector<Json> expected = {phase("read", 50.0),  phase("transfer", nullptr), phase("mesh", 0.25),
                                phase(long_phase, nullptr), phase("write", nullptr), phase("done", -3.0)};
  std::vector<Json> sent;
  for (const auto& m : h.app.channel_messages) {
    EXPECT_EQ(m.window, "main");
    EXPECT_EQ(m.channel, 7u);
    sent.push_back(m.message);
  }
  EXPECT_EQ(sent, expected);
  ASSERT_FALSE(sent.empty());
  // Json compares 50 and 50.0 as equal, so the comparison above cannot show that the integer was
  // turned into a floating-point number.
  EXPECT_TRUE(sent[0]["progress"].is_number_float());
}

// Before exiting, the script writes a .part file and, for codes other than 0, an output too, so
// there is something to remove. Code 42 stands for codes without a meaning of their own, and exit
// 0 without an output still counts as a failure.
TEST_F(StepNativeTest, ExitsMapToFailureCodesAndRemoveTheOutputs) {
  install_fake_converter();
  const std::pair<const char*, const char*> cases[] = {
      {"exit-5.step", "stepWriteFailed"}, {"exit-6.step", "stepEmpty"},     {"exit-7.step", "stepInvalidFile"},
      {"exit-8.step", "stepOutOfMemory"}, {"exit-42.step", "stepInvalidFile"}, {"exit-0.step", "stepInvalidFile"},
      {"crash.step", "stepNativeCrashed"},
  };
  // A fresh id per case, 10 to 16, so that a file left by one case cannot be mistaken for
  // another's.
  std::uint32_t job = 10;
  for (const auto& [input, code] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(h.call("step_convert", convert_args(input, job))->error, code);
    EXPECT_FALSE(fs::exists(output_for(job)));
    EXPECT_FALSE(fs::exists(output_for(job).string() + ".part"));
    ++job;
  }
}

TEST_F(StepNativeTest, CancelKillsAndReapsTheChildAndRemovesItsFiles) {
  install_fake_converter();
  RecordingApp app;
  Conversion running(app, inputs / "hang.step", 4, 1);
  // The first message proves that the child is running; a cancel sent earlier could find no job 4
  // to cancel.
  ASSERT_TRUE(app.wait_for(1));
  EXPECT_EQ(h.call("step_cancel", Json{{"job", 4}})->value, Json(nullptr));
  EXPECT_EQ(running.answer(), std::unexpected(std::string("stepCancelled")));
  EXPECT_FALSE(fs::exists(output_for(4)));
  EXPECT_FALSE(fs::exists(output_for(4).string() + ".part"));
  for (pid_t pid : converter_pids()) EXPECT_TRUE(reaped(pid)) << pid;
  // The cancel mark went with that conversion: the next one under the same id is not cancelled.
  EXPECT_EQ(h.call("step_convert", convert_args("exit-6.step", 4))->error, "stepEmpty");
}

// A cancel that finds no such job must leave no mark behind, or the later conversion under 99
// would end at once as cancelled.
TEST_F(StepNativeTest, CancelOfAnUnknownJobChangesNothing) {
  install_fake_converter();
  EXPECT_EQ(h.call("step_cancel", Json{{"job", 99}})->value, Json(nullptr));
  EXPECT_EQ(h.call("step_convert", convert_args("args.step", 99))->kind, Reply::Kind::json);
}

TEST_F(StepNativeTest, SecondConversionUnderARunningIdTakesItsPlace) {
  install_fake_converter();
  RecordingApp app;
  // This script loops until the file "go" appears, so the test decides how long the first
  // conversion can last.
  Conversion first(app, inputs / "wait-go.step", 5, 1);
  ASSERT_TRUE(app.wait_for(1));
  // The same job id but another channel, which is how the waits tell the two conversions apart.
  Conversion second(app, inputs / "hang.step", 5, 2);
  ASSERT_TRUE(app.wait_for(2));

  // The first ends while the second runs: it was replaced, and leaves the second's entry alone.
  write_file(root / "go", "");
  EXPECT_EQ(first.answer(), std::unexpected(std::string("stepCancelled")));
  // This reaches the second conversion only if its entry is still registered. Had the first
  // removed it on ending, the script would sleep out its 30 seconds and the answer would not be
  // stepCancelled.
  step_cancel(5);
  EXPECT_EQ(second.answer(), std::unexpected(std::string("stepCancelled")));
  auto pids = converter_pids();
  // Both scripts really ran, so the loop below checks two children and not an empty list.
  EXPECT_EQ(pids.size(), 2u);
  for (pid_t pid : pids) EXPECT_TRUE(reaped(pid)) << pid;
}

TEST_F(StepNativeTest, ExistingFolderOfThisUserIsMadePrivate) {
  install_fake_converter();
  fs::create_directories(folder);
  // Open to everybody at first; the conversion has to narrow the folder it finds, not only set the
  // mode of one it creates.
  fs::permissions(folder, fs::perms::all);
  EXPECT_EQ(h.call("step_convert", convert_args("args.step", 1))->kind, Reply::Kind::json);
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
}

TEST_F(StepNativeTest, FolderOfAnotherUserOrASymlinkIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  install_fake_converter();
  fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);
  for (bool symlink : {false, true}) {
    SCOPED_TRACE(symlink ? "symlink" : "other owner");
    // On the second pass this clears the folder owned by the other user, so that the link can take
    // its name.
    fs::remove_all(folder);
    if (symlink) {
      fs::create_directory_symlink(elsewhere, folder);
    } else {
      fs::create_directories(folder);
      ASSERT_EQ(::chown(folder.c_str(), 4242, 4242), 0);
    }
    // Bait for both removers: a name cleanup_stale would take for a dead process's file, and one
    // step_release would accept in a proper folder. Through the link they land in elsewhere.
    write_file(folder / "999999999-1.glb", "x");
    write_file(folder / "x.glb", "x");

    auto reply = h.call("step_convert", convert_args("args.step", 1));
    EXPECT_EQ(reply->error, fmt::format("{} is not a private folder of this user", folder.string()));
    // The script notes its pid first of all, so a missing file means it was never started.
    EXPECT_FALSE(fs::exists(root / "pids"));
    step_release((folder / "x.glb").string());
    cleanup_stale();
    EXPECT_TRUE(fs::exists(folder / "x.glb"));
    EXPECT_TRUE(fs::exists(folder / "999999999-1.glb"));
  }
}

TEST_F(StepNativeTest, ReleaseRemovesOnlyAGlbDirectlyInTheFolder) {
  fs::create_directories(folder / "sub");
  fs::create_directories(root / "elsewhere");
  // Each path breaks one condition: the extension in capitals, a further suffix, a subfolder, and
  // a folder that is not ours.
  const fs::path kept[] = {folder / "x.GLB", folder / "x.glb.part", folder / "sub" / "x.glb",
                           root / "elsewhere" / "x.glb"};
  for (const auto& path : kept) write_file(path, "x");
  write_file(folder / "x.glb", "x");
  write_file(folder / "x", "x");

  // The command answers null for a refused path as well, so only the checks on the files show what
  // was removed.
  for (const auto& path : kept) EXPECT_EQ(h.call("step_release", Json{{"path", path.string()}})->value, Json(nullptr));
  step_release((folder / "x").string() + std::string(1, '\0') + ".glb");  // would name "x" once cut at the NUL
  EXPECT_EQ(h.call("step_release", Json{{"path", (folder / "x.glb").string()}})->value, Json(nullptr));

  EXPECT_FALSE(fs::exists(folder / "x.glb"));
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(folder / "x"));
}

TEST_F(StepNativeTest, CleanupRemovesOnlyFilesOfNoRunningProcess) {
  cleanup_stale();  // no folder yet: nothing happens
  EXPECT_FALSE(fs::exists(folder));

  fs::create_directories(folder / "sub");
  write_file(folder / "sub" / "inner.glb", "x");
  // 999999999 is above the highest process id Linux gives out, so its owner cannot be running.
  // Process 0 needs care because signalling it addresses the caller's own group and succeeds. A
  // name without any process id is removed too.
  const fs::path stale[] = {folder / "999999999-1.glb", folder / "999999999-1.glb.part", folder / "notes.txt",
                            folder / "0-2.glb"};
  for (const auto& path : stale) write_file(path, "x");
  // This process is running, so its own output must survive the cleanup.
  const fs::path mine = folder / fmt::format("{}-2.glb", ::getpid());
  write_file(mine, "x");

  cleanup_stale();
  for (const auto& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(folder / "sub" / "inner.glb"));
}

TEST_F(StepNativeTest, PathWithNulStartsNoConverter) {
  install_fake_converter();
  // The NUL is added as a one-character string because a literal would end there. As an argument
  // the path would be cut to "args", a different file.
  auto answer = step_convert((inputs / "args").string() + std::string(1, '\0') + ".step", 1, Channel{});
  EXPECT_EQ(answer, std::unexpected(std::string("stepNativeUnavailable")));
  EXPECT_FALSE(fs::exists(root / "pids"));
}

TEST_F(StepNativeTest, TemporaryFolderThatIsNotUtf8IsRefused) {
  install_fake_converter();
  // The byte 0xff never occurs in UTF-8. The folder is not created, and TearDown puts TMPDIR back.
  fs::path odd = root / "temp-\xff";
  ::setenv("TMPDIR", odd.c_str(), 1);
  auto answer = step_convert((inputs / "args.step").string(), 1, Channel{});
  EXPECT_EQ(answer, std::unexpected(system_error_text(EILSEQ)));
  EXPECT_FALSE(fs::exists(root / "pids"));
}

TEST_F(StepNativeTest, SystemMemoryIsThePhysicalMemory) {
  auto reply = h.call("system_memory_bytes");
  ASSERT_TRUE(reply->value.is_number_unsigned());
  // The cast makes the product 64 bits wide: 4194304 pages of 4096 bytes are 17179869184 bytes,
  // more than 32 bits can hold.
  std::uint64_t expected = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
  EXPECT_EQ(reply->value.get<std::uint64_t>(), expected);
}

}  // namespace
}  // namespace tiru
