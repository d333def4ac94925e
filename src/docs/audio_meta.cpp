/*
 * Turns the tags gathered by read_tagged into the audio view's fields and, separately, into the
 * cover's bytes. Title, artist and album come from one tag, while the cover is searched for across
 * all of them. Both commands choose the cover through pick_cover, so the MIME type told by one
 * fits the bytes sent by the other as long as the file stays the same between the calls.
 */
#include "docs/audio_meta.h"

#include <strings.h>

#include <algorithm>
#include <initializer_list>

#include "docs/audio_meta_trim.h"

namespace tiru::audio_meta {

void to_json(Json& j, const AudioMeta& meta) {
  j = Json{{"title", meta.title},
           {"artist", meta.artist},
           {"album", meta.album},
           {"durationSecs", meta.durationSecs},
           {"hasCover", meta.hasCover},
           {"coverMime", meta.coverMime}};
}

namespace {

// The item limit is larger than max_cover_bytes, so a picture of 21,000,000 bytes is read but
// passed over here, and a later one can still be chosen.
bool usable(const Picture& p) { return !p.data.empty() && p.data.size() <= max_cover_bytes; }

bool starts_with(const Bytes& data, std::initializer_list<std::uint8_t> prefix, std::size_t at = 0) {
  return data.size() >= at + prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin() + at);
}

}  // namespace

// The answer points into `tagged`, which must outlive it. The first pass takes front covers only,
// over every tag, so a front cover in a secondary tag beats another kind of picture in the primary
// one.
const Picture* pick_cover(const Tagged& tagged) {
  std::vector<const Tag*> order;
  if (tagged.primary && *tagged.primary < tagged.tags.size()) order.push_back(&tagged.tags[*tagged.primary]);
  for (std::size_t i = 0; i < tagged.tags.size(); ++i)
    if (!tagged.primary || i != *tagged.primary) order.push_back(&tagged.tags[i]);
  for (bool front_only : {true, false})
    for (const Tag* tag : order)
      for (const Picture& p : tag->pictures)
        if ((!front_only || p.type == front_cover) && usable(p)) return &p;
  return nullptr;
}

// The leading bytes outrank the declared type: PNG data declared as image/jpeg answers image/png.
std::string cover_mime(const Picture& picture) {
  const Bytes& d = picture.data;
  if (starts_with(d, {0xFF, 0xD8, 0xFF})) return "image/jpeg";
  if (starts_with(d, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return "image/png";
  if (starts_with(d, {'G', 'I', 'F', '8', '7', 'a'}) || starts_with(d, {'G', 'I', 'F', '8', '9', 'a'}))
    return "image/gif";
  if (d.size() >= 12 && starts_with(d, {'R', 'I', 'F', 'F'}) && starts_with(d, {'W', 'E', 'B', 'P'}, 8))
    return "image/webp";
  if (starts_with(d, {'B', 'M'})) return "image/bmp";
  if (!picture.mime) return "application/octet-stream";
  auto declared = [&](const char* type) { return strcasecmp(picture.mime->c_str(), type) == 0; };
  if (declared("image/jpeg") || declared("image/jpg")) return "image/jpeg";
  for (const char* known : {"image/png", "image/tiff", "image/bmp", "image/gif"})
    if (declared(known)) return known;
  return *picture.mime;
}

std::optional<std::string> non_empty(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view trimmed = trim_unicode_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

AudioMeta read_audio_meta_impl(const std::string& path) {
  auto tagged = read_tagged(path, true);
  const bool with_pictures = tagged.has_value();
  // One picture over the item limit fails the whole first read; reading again without pictures
  // still saves the texts and the duration.
  if (!tagged) tagged = read_tagged(path, false);
  if (!tagged) return {};

  AudioMeta meta;
  const Tag* tag = nullptr;
  // With no usable primary index the first tag in file order supplies the texts.
  if (tagged->primary && *tagged->primary < tagged->tags.size()) tag = &tagged->tags[*tagged->primary];
  else if (!tagged->tags.empty()) tag = &tagged->tags.front();
  if (tag) {
    meta.title = non_empty(tag->title);
    meta.artist = non_empty(tag->artist);
    meta.album = non_empty(tag->album);
  }
  // Zero stands for an unknown length, so the field then stays absent.
  if (tagged->duration_secs > 0) meta.durationSecs = tagged->duration_secs;
  if (const Picture* cover = with_pictures ? pick_cover(*tagged) : nullptr) {
    meta.hasCover = true;
    meta.coverMime = cover_mime(*cover);
  }
  return meta;
}

std::optional<Bytes> read_audio_cover_impl(const std::string& path) {
  auto tagged = read_tagged(path, true);
  if (!tagged) return std::nullopt;
  const Picture* cover = pick_cover(*tagged);
  if (!cover) return std::nullopt;
  return cover->data;
}

AudioMeta read_audio_meta(const std::string& path) { return read_audio_meta_impl(path); }

RawBody read_audio_cover(const std::string& path) { return RawBody{read_audio_cover_impl(path).value_or(Bytes{})}; }

}  // namespace tiru::audio_meta
