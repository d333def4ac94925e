/*
 * Checks how file URLs turn into local paths at three levels: a single URL, a list of opened URLs,
 * and the text of a dropped URI list. Tables pair each input with its expected result. The two
 * list functions also take a stream, which receives a message for a path that is not UTF-8.
 */
#include "app/desktop/opened_urls.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tiru {
namespace {

TEST(OpenedUrls, FileUrlsBecomePaths) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///Users/a/b%20c.md", "/Users/a/b c.md"},
      {"file://localhost/Users/a/b%20c.md", "/Users/a/b c.md"},
      {"FILE://LOCALHOST/x", "/x"},
      {"file:///a/%E4%B8%AD.txt", "/a/\xE4\xB8\xAD.txt"},
      {"file:///a/b.md?x=1#top", "/a/b.md"},
      {"file:/short", "/short"},
      {"file://server/share/a.md", std::nullopt},
      {"mailto:someone@example.com", std::nullopt},
      {"https://localhost/a.md", std::nullopt},
      {"file:///a%00b", std::nullopt},
      {"file:relative", std::nullopt},
      {"file:///bad%", "/bad%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(file_url_to_path(c.url), c.path);
  }
}

TEST(OpenedUrls, KeepsOrderAndReportsNonUtf8PathsOnce) {
  std::ostringstream errors;
  // `%FF` decodes to a byte UTF-8 never uses, so that URL is dropped with a message; the one on
  // another host is dropped silently.
  auto paths = paths_from_opened_urls(
      {"file:///one", "file:///bad%FF.md", "file://host/x", "file://localhost/two"}, errors);
  EXPECT_EQ(paths, (std::vector<std::string>{"/one", "/two"}));
  EXPECT_EQ(errors.str(), "[tiru] 跳过路径不是 UTF-8 的文件: file:///bad%FF.md\n");
}

TEST(OpenedUrls, UriListsOfDropsKeepOnlyLocalFiles) {
  struct Case {
    const char* list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///a/one.md\r\nfile:///a/two%20words.pdf\r\n", {"/a/one.md", "/a/two words.pdf"}},
      {"# from the file manager\nfile:///a/b.md\n\n  file://localhost/c  \n", {"/a/b.md", "/c"}},
      {"file:///last-without-newline", {"/last-without-newline"}},
      {"https://example.com/page.md\r\n", {}},
      {"file:///a%00b.md\r\nfile:///ok.md", {"/ok.md"}},
      {"file:///bad%FF.md\r\nfile:///%E4%B8%AD.md", {"/\xE4\xB8\xAD.md"}},
      {"just some dragged text", {}},
      {"", {}},
  };
  // A refused line does not end the list: the good line after `%00` or `%FF` is still returned.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    std::ostringstream errors;
    EXPECT_EQ(paths_from_uri_list(c.list, errors), c.paths);
  }
}

}  // namespace
}  // namespace tiru
