// Reading tags, pictures and duration through TagLib, one adapter per format family.
#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tfilestream.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <array>
#include <memory>
#include <string_view>

#include "core/paths.h"
#include "docs/audio_meta.h"

namespace tiru::audio_meta {
namespace {

// Tags of one file as it is being read; a picture beyond the item limit spoils the read.
class Collector {
 public:
  explicit Collector(bool with_pictures) : with_pictures_(with_pictures) {}

  // The returned pointer leads into a vector that the next add may reallocate, so a tag's pictures
  // must be stored before another tag is added. A null `tag` adds nothing and answers null.
  Tag* add(TagLib::Tag* tag, bool primary) {
    if (!tag) return nullptr;
    // Taken before the new tag is appended, the size equals the index that tag will get.
    if (primary) tagged_.primary = tagged_.tags.size();
    Tag& out = tagged_.tags.emplace_back();
    out.title = text(tag->title());
    out.artist = text(tag->artist());
    out.album = text(tag->album());
    return &out;
  }

  // An oversized picture only sets a flag here, and collecting goes on; finish then refuses the
  // entire read. Exactly item_allocation_limit bytes still pass.
  void picture(Tag* tag, int type, std::optional<std::string> mime, const TagLib::ByteVector& data) {
    if (!tag || !with_pictures_) return;
    if (data.size() > item_allocation_limit) {
      too_large_ = true;
      return;
    }
    tag->pictures.push_back({type, std::move(mime), Bytes(data.begin(), data.end())});
  }

  bool with_pictures() const { return with_pictures_; }
  // Moves the collected tags out, so it can be called usefully only once.
  std::optional<Tagged> finish(double duration_secs) {
    if (too_large_) return std::nullopt;
    tagged_.duration_secs = duration_secs;
    return std::move(tagged_);
  }

 private:
  // An empty TagLib string becomes an absent value, and others are converted to UTF-8, which the
  // `true` asks for.
  static std::optional<std::string> text(const TagLib::String& s) {
    if (s.isEmpty()) return std::nullopt;
    return s.to8Bit(true);
  }
  bool with_pictures_;
  bool too_large_ = false;
  Tagged tagged_;
};

// Frames are listed by their ID alone, so the cast confirms that each one really was parsed as an
// attached picture before its fields are used.
void add_id3v2(Collector& c, TagLib::ID3v2::Tag* tag, bool primary) {
  Tag* out = c.add(tag, primary);
  if (!out || !c.with_pictures()) return;
  for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (pic) c.picture(out, pic->type(), pic->mimeType().to8Bit(true), pic->picture());
  }
}

void add_flac_pictures(Collector& c, Tag* out, const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
  for (TagLib::FLAC::Picture* pic : pictures)
    c.picture(out, pic->type(), pic->mimeType().to8Bit(true), pic->data());
}

// Pictures embedded in the comment itself are delivered by TagLib in the same form as FLAC picture
// blocks, so both take the same path.
void add_xiph(Collector& c, TagLib::Ogg::XiphComment* tag, bool primary) {
  Tag* out = c.add(tag, primary);
  if (out && c.with_pictures()) add_flac_pictures(c, out, tag->pictureList());
}

// APE keeps pictures as binary items "Cover Art (...)" holding a file name, a NUL, then the bytes.
void add_ape(Collector& c, TagLib::APE::Tag* tag, bool primary) {
  // The position in this table is the ID3 picture type, so the order must not change: "FRONT"
  // stands at index 3, which is front_cover.
  static constexpr std::array<std::string_view, 21> kinds = {
      "OTHER",       "ICON",     "OTHER ICON", "FRONT",     "BACK",     "LEAFLET",
      "MEDIA",       "LEAD ARTIST", "ARTIST",  "CONDUCTOR", "BAND",     "COMPOSER",
      "LYRICIST",    "RECORDING LOCATION", "DURING RECORDING", "DURING PERFORMANCE", "VIDEO CAPTURE",
      "FISH",        "ILLUSTRATION", "BAND LOGOTYPE", "PUBLISHER LOGOTYPE"};
  Tag* out = c.add(tag, primary);
  if (!out || !c.with_pictures()) return;
  for (const auto& [key, item] : tag->itemListMap()) {
    if (item.type() != TagLib::APE::Item::Binary) continue;
    // Upper case on both sides makes the match case-insensitive: "Cover Art (Front)" becomes
    // "COVER ART (FRONT)" and matches index 3.
    std::string name = key.upper().to8Bit(true);
    for (std::size_t type = 0; type < kinds.size(); ++type) {
      if (name != "COVER ART (" + std::string(kinds[type]) + ")") continue;
      TagLib::ByteVector value = item.binaryData();
      int nul = value.find('\0');
      // The picture starts one byte after the first NUL; an item without a NUL is skipped. No MIME
      // type is stored with it, so cover_mime has only the bytes to go by.
      if (nul >= 0) c.picture(out, static_cast<int>(type), std::nullopt, value.mid(static_cast<unsigned>(nul) + 1));
    }
  }
}

void add_mp4(Collector& c, TagLib::MP4::Tag* tag) {
  Tag* out = c.add(tag, true);
  if (!out || !c.with_pictures()) return;
  for (const auto& art : tag->item("covr").toCoverArtList()) {
    // Stays absent for a format not listed below, which leaves the type to be found from the
    // bytes.
    std::optional<std::string> mime;
    switch (art.format()) {
      case TagLib::MP4::CoverArt::JPEG: mime = "image/jpeg"; break;
      case TagLib::MP4::CoverArt::PNG: mime = "image/png"; break;
      case TagLib::MP4::CoverArt::BMP: mime = "image/bmp"; break;
      case TagLib::MP4::CoverArt::GIF: mime = "image/gif"; break;
      default: break;
    }
    c.picture(out, front_cover, mime, art.data());  // "covr" is the cover by definition
  }
}

// Tags in the order they lie in the file; the format's primary tag marked.
void collect(Collector& c, TagLib::File* file) {
  using namespace TagLib;
  // The has...Tag checks are needed because TagLib can hand out a tag object even when the file on
  // disk has no such tag; an empty one would then be collected, possibly as the primary.
  if (auto* f = dynamic_cast<MPEG::File*>(file)) {
    if (f->hasID3v2Tag()) add_id3v2(c, f->ID3v2Tag(), true);
    if (f->hasAPETag()) add_ape(c, f->APETag(), false);
    if (f->hasID3v1Tag()) c.add(f->ID3v1Tag(), false);
  } else if (auto* f = dynamic_cast<FLAC::File*>(file)) {
    if (f->hasID3v2Tag()) add_id3v2(c, f->ID3v2Tag(), false);
    // The pictures below need this tag as their owner, so without a Vorbis comment the picture
    // blocks are not collected. They are added before the ID3v1 tag because that add may move the
    // vector's elements.
    Tag* xiph = f->hasXiphComment() ? c.add(f->xiphComment(), true) : nullptr;
    if (f->hasXiphComment() && c.with_pictures()) {
      add_flac_pictures(c, xiph, f->pictureList());  // picture blocks belong to the Vorbis comment
      add_flac_pictures(c, xiph, f->xiphComment()->pictureList());
    }
    if (f->hasID3v1Tag()) c.add(f->ID3v1Tag(), false);
  } else if (auto* f = dynamic_cast<MP4::File*>(file)) {
    if (f->hasMP4Tag()) add_mp4(c, f->tag());
  } else if (auto* f = dynamic_cast<Ogg::File*>(file)) {
    // TagLib's Vorbis, Opus, Speex and Ogg FLAC files all derive from Ogg::File, so one branch
    // serves them. A tag of another class casts to null, which add ignores.
    add_xiph(c, dynamic_cast<Ogg::XiphComment*>(f->tag()), true);
  } else if (auto* f = dynamic_cast<RIFF::WAV::File*>(file)) {
    // INFO comes first in the list but is not marked primary. A file with only INFO therefore has
    // no primary tag, and read_audio_meta_impl falls back to the first one.
    if (f->hasInfoTag()) c.add(f->InfoTag(), false);
    if (f->hasID3v2Tag()) add_id3v2(c, f->ID3v2Tag(), true);
  } else if (auto* f = dynamic_cast<RIFF::AIFF::File*>(file)) {
    if (f->hasID3v2Tag()) add_id3v2(c, f->tag(), true);
  } else if (auto* f = dynamic_cast<TrueAudio::File*>(file)) {
    if (f->hasID3v2Tag()) add_id3v2(c, f->ID3v2Tag(), true);
    if (f->hasID3v1Tag()) c.add(f->ID3v1Tag(), false);
  } else if (auto* f = dynamic_cast<APE::File*>(file)) {
    if (f->hasAPETag()) add_ape(c, f->APETag(), true);
    if (f->hasID3v1Tag()) c.add(f->ID3v1Tag(), false);
  } else if (auto* f = dynamic_cast<WavPack::File*>(file)) {
    if (f->hasAPETag()) add_ape(c, f->APETag(), true);
    if (f->hasID3v1Tag()) c.add(f->ID3v1Tag(), false);
  } else if (auto* f = dynamic_cast<MPC::File*>(file)) {
    if (f->hasAPETag()) add_ape(c, f->APETag(), true);
    if (f->hasID3v1Tag()) c.add(f->ID3v1Tag(), false);
  } else {
    // Formats without a branch of their own, such as ASF, give only their texts through TagLib's
    // common interface, with no pictures.
    c.add(file->tag(), true);
  }
}

// The file does not take ownership of the stream, so the stream must outlive it. The `true` asks
// for the audio properties, from which the duration comes.
template <typename F>
std::unique_ptr<TagLib::File> open_as(TagLib::IOStream* stream) {
  return std::make_unique<F>(stream, true, TagLib::AudioProperties::Average);
}
// For the formats whose constructor also takes a factory for ID3v2 frames; TagLib's shared
// instance is passed.
template <typename F>
std::unique_ptr<TagLib::File> open_with_id3v2(TagLib::IOStream* stream) {
  return std::make_unique<F>(stream, TagLib::ID3v2::FrameFactory::instance(), true,
                             TagLib::AudioProperties::Average);
}

// The file opened as the first format whose signature its content carries and that reads as valid.
std::unique_ptr<TagLib::File> open_by_content(TagLib::IOStream* stream) {
  using namespace TagLib;
  // Pairs a cheap look at the content with the function that opens the stream as that format.
  struct Format {
    bool (*carries)(IOStream*);
    std::unique_ptr<TagLib::File> (*open)(IOStream*);
  };
  // The order decides when more than one check accepts the same content: the earlier row is tried
  // first.
  static constexpr Format formats[] = {
      {MPEG::File::isSupported, open_with_id3v2<MPEG::File>},
      {Ogg::Vorbis::File::isSupported, open_as<Ogg::Vorbis::File>},
      {Ogg::FLAC::File::isSupported, open_as<Ogg::FLAC::File>},
      {FLAC::File::isSupported, open_with_id3v2<FLAC::File>},
      {MPC::File::isSupported, open_as<MPC::File>},
      {WavPack::File::isSupported, open_as<WavPack::File>},
      {Ogg::Speex::File::isSupported, open_as<Ogg::Speex::File>},
      {Ogg::Opus::File::isSupported, open_as<Ogg::Opus::File>},
      {TrueAudio::File::isSupported, open_as<TrueAudio::File>},
      {MP4::File::isSupported, open_as<MP4::File>},
      {ASF::File::isSupported, open_as<ASF::File>},
      {RIFF::AIFF::File::isSupported, open_as<RIFF::AIFF::File>},
      {RIFF::WAV::File::isSupported, open_as<RIFF::WAV::File>},
      {APE::File::isSupported, open_as<APE::File>},
  };
  for (const auto& format : formats) {
    if (!format.carries(stream)) continue;
    auto file = format.open(stream);
    // A matching signature is not enough; a file that then fails to parse is dropped and the later
    // rows get their turn.
    if (file->isValid()) return file;
  }
  return nullptr;
}

}  // namespace

// Content is tried before the name, so an MP3 stored with a wrong extension is still read as MP3.
// Texts and pictures are copied into the collector, so the result does not depend on the TagLib
// objects, which end with this function.
std::optional<Tagged> read_tagged(const std::string& path, bool with_pictures) {
  if (!check_path(path)) return std::nullopt;
  // Opened read-only, and declared before the file objects so that it is destroyed after them.
  TagLib::FileStream stream(path.c_str(), true);
  if (!stream.isOpen()) return std::nullopt;
  std::unique_ptr<TagLib::File> by_content = open_by_content(&stream);
  TagLib::FileRef by_name;  // the extension serves when the content tells nothing
  if (!by_content) by_name = TagLib::FileRef(path.c_str(), true, TagLib::AudioProperties::Average);
  // Either way the pointer is borrowed: by_content or by_name owns the file and has to stay in
  // scope while it is used.
  TagLib::File* file = by_content ? by_content.get() : by_name.file();
  if (!file || !file->isValid()) return std::nullopt;
  Collector collector(with_pictures);
  collect(collector, file);
  const TagLib::AudioProperties* properties = file->audioProperties();
  // Dividing by 1000.0 keeps the fraction, so 215,500 ms gives 215.5. Missing properties give 0,
  // which read_audio_meta_impl takes as no duration.
  return collector.finish(properties ? properties->lengthInMilliseconds() / 1000.0 : 0.0);
}

}  // namespace tiru::audio_meta
