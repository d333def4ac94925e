#pragma once
// Title, artist, album, duration and cover of an audio file for the audio view.
// Neither command fails: every failure answers the empty value.
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/json.h"

namespace tiru::audio_meta {

struct AudioMeta {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::optional<double> durationSecs;
  bool hasCover = false;
  std::optional<std::string> coverMime;
};
void to_json(Json& j, const AudioMeta& meta);

inline constexpr std::size_t item_allocation_limit = 22'020'096;
inline constexpr std::size_t max_cover_bytes = 20'971'520;
inline constexpr int front_cover = 3;

// A picture as its tag holds it: the ID3 picture type, the declared MIME type
// (none when the tag declares none) and the bytes.
struct Picture {
  int type = 0;
  std::optional<std::string> mime;
  Bytes data;
};

struct Tag {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::vector<Picture> pictures;
};

// One read of a file: its tags in file order, which of them is its format's
// primary tag, and the duration in seconds.
struct Tagged {
  std::vector<Tag> tags;
  std::optional<std::size_t> primary;
  double duration_secs = 0;
};

// Reads the file's tags (with pictures when asked); none when the file cannot be
// opened or read, its format is not recognised, or a picture exceeds the item limit.
std::optional<Tagged> read_tagged(const std::string& path, bool with_pictures);

const Picture* pick_cover(const Tagged& tagged);
std::string cover_mime(const Picture& picture);
// Trimmed of Unicode white space; none when absent or empty after trimming.
std::optional<std::string> non_empty(const std::optional<std::string>& text);

AudioMeta read_audio_meta_impl(const std::string& path);
std::optional<Bytes> read_audio_cover_impl(const std::string& path);

AudioMeta read_audio_meta(const std::string& path);
RawBody read_audio_cover(const std::string& path);

}  // namespace tiru::audio_meta
