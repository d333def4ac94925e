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
  std::string allowed_origin;
};

// A GET with a short timeout: a server that blocks fails the test instead of hanging it.
Answer get(const std::string& url, const char* origin = nullptr) {
  SoupSession* session = soup_session_new_with_options("timeout", 5, nullptr);
  SoupMessage* message = soup_message_new("GET", url.c_str());
  if (origin) soup_message_headers_replace(soup_message_get_request_headers(message), "Origin", origin);
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read(session, message, nullptr, &error);
  Answer answer{0, error ? error->message : "", "", ""};
  if (bytes) {
    answer.status = soup_message_get_status(message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    const char* policy = soup_message_headers_get_one(headers, "Content-Security-Policy");
    answer.policy = policy ? policy : "";
    const char* allowed = soup_message_headers_get_one(headers, "Access-Control-Allow-Origin");
    answer.allowed_origin = allowed ? allowed : "";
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
  ReplyHandoff handoff;
  MediaServer server(AssetScope({dir.path().string() + "/**"}, ""), handoff);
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
  ReplyHandoff handoff;
  MediaServer server(AssetScope({dir.path().string() + "/**"}, ""), handoff);
  auto url = [&](const std::string& path) { return file_url(server, path); };
  auto page = get(url(dir / "page.html"));
  EXPECT_EQ(page.status, 200u);
  EXPECT_EQ(page.policy, "sandbox allow-scripts allow-popups allow-forms");
  auto photo = get(url(dir / "photo.png"));
  EXPECT_EQ(photo.status, 200u);
  EXPECT_EQ(photo.policy, "");
}

// A held command reply goes to our page's origin once; other callers neither get it nor use it up.
TEST(MediaServer, AHeldReplyIsHandedToThePageOnce) {
  TempDir dir;
  ReplyHandoff handoff;
  MediaServer server(AssetScope({dir.path().string() + "/**"}, ""), handoff);
  const std::string url = server.reply_url(handoff.hold({"application/json", "[\"held\"]", {}}));
  struct Step {
    const char* origin;
    unsigned status;
    std::string body;
  };
  const Step steps[] = {
      {nullptr, 403, "forbidden"},
      {"null", 403, "forbidden"},
      {"http://127.0.0.1", 403, "forbidden"},
      {"tiru://localhost", 200, "[\"held\"]"},
      {"tiru://localhost", 404, "no such reply"},
  };
  for (const auto& step : steps) {
    auto answer = get(url, step.origin);
    EXPECT_EQ(answer.status, step.status) << (step.origin ? step.origin : "no origin");
    EXPECT_EQ(answer.body, step.body) << (step.origin ? step.origin : "no origin");
    EXPECT_EQ(answer.allowed_origin, "tiru://localhost");
  }
  EXPECT_EQ(get(server.base_url() + "reply/x", "tiru://localhost").status, 404u);
}

}  // namespace
}  // namespace tiru
