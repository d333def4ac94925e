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

// A status of 0 means that no HTTP answer came at all; the body then holds the GLib error text. A
// header missing from the answer is kept as an empty string.
struct Answer {
  unsigned status;
  std::string body;
  std::string policy;  // Content-Security-Policy
  std::string allowed_origin;
  std::string content_type;
  std::string content_range;
  std::string content_length;
  std::string accept_ranges;
};

std::string header(SoupMessageHeaders* headers, const char* name) {
  // libsoup gives null for an absent header, and a std::string must not be built from null.
  const char* value = soup_message_headers_get_one(headers, name);
  return value ? value : "";
}

// A null origin or range leaves that header out of the request, which is not the same as sending
// the text "null".
struct Request {
  const char* method = "GET";
  const char* origin = nullptr;
  const char* range = nullptr;
};

// One request with a short timeout: a server that blocks fails the test instead of hanging it.
Answer ask(const std::string& url, const Request& request) {
  // The timeout is in seconds. Each request gets its own session, so no connection is carried over
  // from an earlier one.
  SoupSession* session = soup_session_new_with_options("timeout", 5, nullptr);
  SoupMessage* message = soup_message_new(request.method, url.c_str());
  SoupMessageHeaders* asked = soup_message_get_request_headers(message);
  if (request.origin) soup_message_headers_replace(asked, "Origin", request.origin);
  if (request.range) soup_message_headers_replace(asked, "Range", request.range);
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read(session, message, nullptr, &error);
  // Starts out as the failure answer. An HTTP error such as 404 is not a GError: it still yields
  // bytes, so its status and body are read below.
  Answer answer{0, error ? error->message : "", "", "", "", "", "", ""};
  if (bytes) {
    answer.status = soup_message_get_status(message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    answer.policy = header(headers, "Content-Security-Policy");
    answer.allowed_origin = header(headers, "Access-Control-Allow-Origin");
    answer.content_type = header(headers, "Content-Type");
    answer.content_range = header(headers, "Content-Range");
    answer.content_length = header(headers, "Content-Length");
    answer.accept_ranges = header(headers, "Accept-Ranges");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // GBytes are not null-terminated, so the size is passed along; the copy has to be made before
    // the unref.
    answer.body.assign(data, size);
    g_bytes_unref(bytes);
  }
  g_clear_error(&error);
  g_object_unref(message);
  g_object_unref(session);
  return answer;
}

Answer get(const std::string& url, const char* origin = nullptr) { return ask(url, {"GET", origin, nullptr}); }

// The server's address of a local file.
std::string file_url(const MediaServer& server, const std::string& path) {
  // With no extra characters allowed, the slashes are escaped too: "/tmp/a.png" becomes
  // "%2Ftmp%2Fa.png", a single segment after the base URL. The escaped string belongs to the
  // caller, hence the g_free.
  char* escaped = g_uri_escape_string(path.c_str(), nullptr, FALSE);
  std::string out = server.base_url() + escaped;
  g_free(escaped);
  return out;
}

// Opening a FIFO for reading normally blocks until a writer comes, and none ever does here. The
// ordinary file is asked for last, so its 200 also shows that the server still works after the
// three refusals.
TEST(MediaServer, AFifoOrFolderInScopeAnswersAtOnceAndFilesStillLoad) {
  TempDir dir;
  testing::write_file(dir / "clip.webm", "media bytes");
  ASSERT_EQ(::mkfifo((dir / "pipe.webm").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path() / "folder.webm");
  // The link's own name lies inside the allowed folder but its target does not. The expected 403,
  // not 404, shows that the target decides.
  std::filesystem::create_symlink("/proc/self/environ", dir / "environ.webm");
  ReplyHandoff handoff;
  // Declared after the folder and the handoff, so it is destroyed before them.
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
    // The body is printed as well because it carries the error text when the request itself
    // failed.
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
  // The sandbox leaves out allow-same-origin, so a browser gives the page an opaque origin even
  // though its scripts run. The exact comparison makes any added permission fail the test.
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
  // The order matters. The three refused callers come first, so the 200 after them proves that
  // they did not use the reply up; the repeated last step proves that the 200 did. Browsers send
  // "null" as the origin of sandboxed pages.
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
    // Checked on the refusals too: the header names the page's origin and does not echo whoever
    // asked.
    EXPECT_EQ(answer.allowed_origin, "tiru://localhost");
  }
  // The right origin alone is not enough: an id that was not held gets 404.
  EXPECT_EQ(get(server.base_url() + "reply/x", "tiru://localhost").status, 404u);
}

// A media player learns the length and seeks by byte ranges: every answer states the whole size.
TEST(MediaServer, RangeRequestsAnswerAsAPlayerExpects) {
  TempDir dir;
  // Offsets 0 to 3 hold "OggS", 4 to 13 the digits and 14 to 23 the letters, so the slices
  // expected below can be counted off.
  const std::string bytes = "OggS0123456789abcdefghij";  // 24 bytes
  testing::write_file(dir / "tone.ogg", bytes);
  ReplyHandoff handoff;
  MediaServer server(AssetScope({dir.path().string() + "/**"}, ""), handoff);
  const std::string url = file_url(server, dir / "tone.ogg");
  struct Case {
    const char* range;
    unsigned status;
    std::string body;
    std::string content_range;
    std::string content_length;
  };
  // Both ends of a range are inclusive, so 4-7 is four bytes. An end past the file is cut to 23,
  // and "-3" means the last three bytes, 21 to 23. Offset 24 is one past the end, hence 416, where
  // the length of 21 is that of the error text and not of the file.
  const std::vector<Case> cases{
      {nullptr, 200, bytes, "", "24"},
      {"bytes=0-", 206, bytes, "bytes 0-23/24", "24"},
      {"bytes=4-7", 206, "0123", "bytes 4-7/24", "4"},
      {"bytes=20-99", 206, "ghij", "bytes 20-23/24", "4"},
      {"bytes=-3", 206, "hij", "bytes 21-23/24", "3"},
      {"bytes=24-", 416, "range not satisfiable", "bytes */24", "21"},
  };
  for (const auto& c : cases) {
    const std::string label = c.range ? c.range : "whole";
    auto answer = ask(url, {"GET", nullptr, c.range});
    EXPECT_EQ(answer.status, c.status) << label << ": " << answer.body;
    EXPECT_EQ(answer.body, c.body) << label;
    EXPECT_EQ(answer.content_range, c.content_range) << label;
    EXPECT_EQ(answer.content_length, c.content_length) << label;
    EXPECT_EQ(answer.accept_ranges, "bytes") << label;
  }
}

// Ogg files carry the container's type whatever their codec's extension, so the player's type check passes.
TEST(MediaServer, OggFilesAreServedAsOgg) {
  TempDir dir;
  ReplyHandoff handoff;
  MediaServer server(AssetScope({dir.path().string() + "/**"}, ""), handoff);
  // All four files get the same four bytes, so the difference between audio and video can only
  // come from the extension.
  const std::pair<const char*, const char*> cases[] = {
      {"a.ogg", "audio/ogg"}, {"a.oga", "audio/ogg"}, {"a.opus", "audio/ogg"}, {"a.ogv", "video/ogg"}};
  for (const auto& [name, type] : cases) {
    testing::write_file(dir / name, "OggS");
    EXPECT_EQ(get(file_url(server, dir / name)).content_type, type) << name;
  }
}

}  // namespace
}  // namespace tiru
