#pragma once
#include <string>
#include <thread>

#include "app/bridge/asset_scope.h"
#include "app/bridge/reply_handoff.h"

namespace tiru {

// The loopback HTTP server that audio and video elements load local files from (they
// cannot load from a custom scheme). 127.0.0.1 only, a random secret as the first path
// segment, GET only, the asset scope's rules, Range answered with 206. It runs on a
// thread of its own so that file reads never hold up the window.
// It also hands large command replies to the page that made the call (reply_handoff.h).
class MediaServer {
 public:
  MediaServer(AssetScope scope, ReplyHandoff& handoff);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // "http://127.0.0.1:<port>/<secret>/"; a media URL is this followed by the
  // percent-encoded absolute path.
  const std::string& base_url() const { return base_url_; }
  // Where the page fetches the held reply of that name.
  std::string reply_url(std::string_view name) const;

 private:
  struct Loop;
  AssetScope scope_;
  ReplyHandoff& handoff_;
  std::string secret_;
  std::string origin_;  // "http://127.0.0.1:<port>"
  std::string base_url_;
  Loop* loop_ = nullptr;
  std::thread thread_;
};

}  // namespace tiru
