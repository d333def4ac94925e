// What the checked-in command manifest does not say: the fixed answers of background failures.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "commands/command_rows.h"

namespace tiru {
namespace {

TEST(CommandRegistry, FallbacksOnlyForTheCommandsThatNeverFailInTheBackground) {
  std::map<std::string, std::string> fallbacks;
  for (const auto& row : all_command_rows())
    if (row.fallback)
      fallbacks[row.name] = row.fallback->is_error() ? "error:" + row.fallback->error
                            : row.fallback->kind == Reply::Kind::raw ? "raw:" + std::to_string(row.fallback->bytes.size())
                                                                     : row.fallback->value.dump();
  std::map<std::string, std::string> expected = {
      {"system_proxies", "[]"},
      {"paths_readable", "[]"},
      {"read_audio_meta",
       R"({"album":null,"artist":null,"coverMime":null,"durationSecs":null,"hasCover":false,"title":null})"},
      {"read_audio_cover", "raw:0"},
      {"default_open_status", R"({"groups":[],"mode":"none"})"},
      {"read_heic_preview", "error:decode-failed"},
      {"convert_heic", "error:decode-failed"},
      {"read_windows_image_preview", "error:decode-failed"},
  };
  EXPECT_EQ(fallbacks, expected);
}

}  // namespace
}  // namespace tiru
