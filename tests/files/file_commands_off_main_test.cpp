// Whole-file reads, listings and safe writes run on the pool: the main loop answers other calls meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>

#include "support/command_harness.h"
#include "support/faulty_sys.h"
#include "support/temp_dir.h"

namespace tiru {
namespace {

using namespace std::chrono_literals;
using testing::CommandHarness;
using testing::FaultySys;
using testing::SysOp;
using testing::TempDir;

void write_text_of_size(const std::string& path, std::size_t size) {
  const std::string piece(1 << 20, 'x');
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  for (std::size_t written = 0; written < size; written += piece.size())
    ASSERT_EQ(std::fwrite(piece.data(), 1, std::min(piece.size(), size - written), file), std::min(piece.size(), size - written));
  std::fclose(file);
}

TEST(FileCommandsOffTheMainThread, ASmallCommandAnswersWhileAHundredMegabyteReadIsInFlight) {
  constexpr std::size_t kSize = 100'000'000;
  TempDir dir;
  write_text_of_size(dir / "big.log", kSize);
  CommandHarness h;

  // The large read is held partway until the small answer has come, so that it is surely in flight then.
  std::promise<void> small_answered;
  std::shared_future<void> released = small_answered.get_future().share();
  FaultySys faulty;
  faulty.before(SysOp::read, [released] { released.wait_for(10s); }, 2);
  ScopedSys scoped(faulty);

  std::optional<Reply> big, small;
  const auto asked = std::chrono::steady_clock::now();
  h.table.invoke(CommandCall{"read_text_file", Json{{"path", dir / "big.log"}}, "main", [&](Reply r) { big = std::move(r); }});
  h.table.invoke(CommandCall{"is_directory", Json{{"path", dir.path()}}, "main", [&](Reply r) { small = std::move(r); }});
  ASSERT_TRUE(h.main.pump_until([&] { return small.has_value(); }, 20s));
  const auto waited = std::chrono::steady_clock::now() - asked;
  const bool big_in_flight = !big.has_value();
  small_answered.set_value();

  EXPECT_TRUE(big_in_flight);
  EXPECT_LT(waited, 50ms);
  EXPECT_EQ(small->value, true);
  ASSERT_TRUE(h.main.pump_until([&] { return big.has_value(); }));
  ASSERT_FALSE(big->is_error()) << big->error;
  ASSERT_EQ(big->json_text.size(), kSize + 2);  // the text between two quotes
  EXPECT_EQ(big->json_text.substr(0, 4), "\"xxx");
}

}  // namespace
}  // namespace tiru
