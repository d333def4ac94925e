// The loopback media server, over real HTTP: no file it is asked for can hold it up.
#include "shell/media_server.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tiru {
namespace {

using testing::TempDir;

struct Answer {
  unsigned status;
  std::string body;
  std::string policy;  // Content-Security-Policy
};

// A GET with a short timeout: a server that blocks fails the test instead of hanging it.
Answer get(const std::string& url) {
  SoupSession* session = soup_session_new_with_options("timeout", 5, nullptr);
  SoupMessage* message = soup_message_new("GET", url.c_str());
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read(session, message, nullptr, &error);
  Answer answer{0, error ? error->message : "", ""};
  if (bytes) {
    answer.status = soup_message_get_status(message);
    const char* policy = soup_message_headers_get_one(soup_message_get_response_headers(message), "Content-Security-Policy");
    answer.policy = policy ? policy : "";
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    answer.body.assign(data, size);
    g_bytes_unref(bytes);
  }
  g_clear_error(&error);
  g_object_unref(message);
  g_object_unref(session);
  return answer;
}

// The server's address of a local file.
std::string file_url(const MediaServer& server, const std::string& path) {
  char* escaped = g_uri_escape_string(path.c_str(), nullptr, FALSE);
  std::string out = server.base_url() + escaped;
  g_free(escaped);
  return out;
}

TEST(MediaServer, AFifoOrFolderInScopeAnswersAtOnceAndFilesStillLoad) {
  TempDir dir;
  testing::write_file(dir / "clip.webm", "media bytes");
  ASSERT_EQ(::mkfifo((dir / "pipe.webm").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.webm");
  std::filesystem::create_symlink("/proc/self/environ", dir / "environ.webm");
  MediaServer server(AssetScope({dir.path().string() + "/**"}, ""));
  auto url = [&](const std::string& path) { return file_url(server, path); };
  struct Case {
    std::string path;
    unsigned status;
    std::string body;
  };
  const std::vector<Case> cases{
      {dir / "pipe.webm", 404, "not a regular file"},
      {dir / "folder.webm", 404, "not a regular file"},
      {dir / "environ.webm", 403, "asset path outside the allowed scope"},
      {dir / "clip.webm", 200, "media bytes"},
  };
  for (const auto& c : cases) {
    auto answer = get(url(c.path));
    EXPECT_EQ(answer.status, c.status) << c.path << ": " << answer.body;
    EXPECT_EQ(answer.body, c.body) << c.path;
  }
}

TEST(MediaServer, AnHtmlFileIsServedSandboxedAndAPictureIsNot) {
  TempDir dir;
  testing::write_file(dir / "page.html", "<script>fetch('/')</script>");
  testing::write_file(dir / "photo.png", "png bytes");
  MediaServer server(AssetScope({dir.path().string() + "/**"}, ""));
  auto url = [&](const std::string& path) { return file_url(server, path); };
  auto page = get(url(dir / "page.html"));
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.policy, "sandbox allow-scripts allow-popups allow-forms");
  auto photo = get(url(dir / "photo.png"));
  EXPECT_EQ(photo.status, 200u);
  EXPECT_EQ(photo.policy, "");
}

}  // namespace
}  // namespace tiru
