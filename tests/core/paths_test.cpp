/*
 * Pins down the path helpers: refusing NUL, joining with exactly one slash, and finding the last
 * name.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

namespace tiru {
namespace {

using namespace std::string_literals;

TEST(Paths, RefusesAnEmbeddedNul) {
  EXPECT_TRUE(check_path("/tmp/a b"));
  // The s suffix keeps the full length; as a C string the path would end at "/tmp/a" and hold no
  // NUL to refuse.
  auto refused = check_path("/tmp/a\0b"s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "path contains a NUL character");
}

TEST(Paths, JoinsWithOneSeparator) {
  EXPECT_EQ(join_path("/a", "b"), "/a/b");
  EXPECT_EQ(join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(join_path("/", "b"), "/b");
  EXPECT_EQ(join_path("rel", "b"), "rel/b");
}

TEST(Paths, LastComponent) {
  // Trailing slashes and a final "." are skipped, but a path ending in ".." after a folder comes
  // back whole.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b.md", "b.md"}, {"b.md", "b.md"}, {"/a/b/", "b"}, {"/a/b/.", "b"},
      {"./x", "x"},        {"/", "/"},       {"..", ".."},   {"/a/..", "/a/.."},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(last_component(path), name) << path;
}

}  // namespace
}  // namespace tiru
