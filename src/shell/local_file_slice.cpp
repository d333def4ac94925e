/*
 * Opens a local file for one GET and prepares the status, size, range and stream to reply with.
 * open_local_file_slice opens the file, checks its type and size, and parses the Range header
 * against that size. A whole-file reply hands over the file stream itself, while a partial one
 * seeks to the first byte and wraps the stream in a TiruBoundedStream that ends after the range.
 * Failures return a slice with an error status and no body.
 */
#include "shell/local_file_slice.h"

#include <algorithm>
#include <utility>

namespace tiru {
namespace {

// A stream that ends after a fixed number of bytes of the stream it wraps.
struct TiruBoundedStream {
  // GObject needs the parent instance as the first member; the casts between GInputStream and this
  // struct depend on it.
  GInputStream parent;
  GInputStream* inner;
  guint64 remaining;
};
struct TiruBoundedStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(TiruBoundedStream, tiru_bounded_stream, G_TYPE_INPUT_STREAM)

gssize bounded_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  auto* self = reinterpret_cast<TiruBoundedStream*>(stream);
  if (self->remaining == 0) return 0;
  // With 10 bytes remaining and a count of 4096, only 10 are requested, so the inner stream is not
  // read past the range.
  gsize want = static_cast<gsize>(std::min<guint64>(count, self->remaining));
  gssize n = g_input_stream_read(self->inner, buffer, want, cancellable, error);
  // Only bytes really delivered are counted; an error (-1) or an early end (0) of the inner stream
  // is passed on with remaining unchanged.
  if (n > 0) self->remaining -= static_cast<guint64>(n);
  return n;
}

gboolean bounded_close(GInputStream* stream, GCancellable* cancellable, GError** error) {
  return g_input_stream_close(reinterpret_cast<TiruBoundedStream*>(stream)->inner, cancellable, error);
}

// GInputStream closes a still open stream in dispose, which reaches bounded_close and needs inner,
// so the reference is dropped only here.
void bounded_finalize(GObject* object) {
  g_object_unref(reinterpret_cast<TiruBoundedStream*>(object)->inner);
  G_OBJECT_CLASS(tiru_bounded_stream_parent_class)->finalize(object);
}

void tiru_bounded_stream_class_init(TiruBoundedStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = bounded_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = bounded_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = bounded_close;
}

void tiru_bounded_stream_init(TiruBoundedStream*) {}

GInputStream* tiru_bounded_stream_new(GInputStream* inner, guint64 length) {
  auto* self = static_cast<TiruBoundedStream*>(g_object_new(tiru_bounded_stream_get_type(), nullptr));
  self->inner = inner;  // takes the reference
  self->remaining = length;
  return G_INPUT_STREAM(self);
}

unsigned status_for(const GError* error) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) return 404;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) return 403;
  return 500;
}

LocalFileSlice failed(unsigned status, std::string text) {
  LocalFileSlice slice;
  slice.status = status;
  slice.error = std::move(text);
  return slice;
}

}  // namespace

// Leaves other without a body, so that the stream's reference is released by one destructor only.
LocalFileSlice::LocalFileSlice(LocalFileSlice&& other) noexcept
    : status(other.status),
      error(std::move(other.error)),
      size(other.size),
      range(other.range),
      body(std::exchange(other.body, nullptr)),
      body_length(other.body_length) {}

LocalFileSlice::~LocalFileSlice() {
  if (body) g_object_unref(body);
}

LocalFileSlice open_local_file_slice(const std::string& path, const std::optional<std::string>& range_header) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read(file, nullptr, &error);
  g_object_unref(file);
  if (!stream) {
    auto slice = failed(status_for(error), error->message);
    g_error_free(error);
    return slice;
  }
  // Asking the open stream rather than the path describes the very file being read, even if the
  // path is replaced meanwhile.
  GFileInfo* info = g_file_input_stream_query_info(
      stream, G_FILE_ATTRIBUTE_STANDARD_SIZE "," G_FILE_ATTRIBUTE_STANDARD_TYPE, nullptr, &error);
  if (!info || g_file_info_get_file_type(info) != G_FILE_TYPE_REGULAR) {
    // A null info means that the query failed and error is set; with an info of another type,
    // error is still null.
    auto slice = info ? failed(404, "not a regular file: " + path) : failed(status_for(error), error->message);
    g_clear_error(&error);
    if (info) g_object_unref(info);
    g_object_unref(stream);
    return slice;
  }

  LocalFileSlice slice;
  slice.size = static_cast<std::uint64_t>(g_file_info_get_size(info));
  g_object_unref(info);
  slice.range = range_header ? parse_byte_range(*range_header, slice.size) : ByteRange{};
  switch (slice.range.kind) {
    case ByteRange::Kind::unsatisfiable:
      g_object_unref(stream);
      // size stays filled in, as a 416 reply names the full size in Content-Range.
      slice.status = 416;
      return slice;
    case ByteRange::Kind::whole:
      slice.body = G_INPUT_STREAM(stream);
      slice.body_length = slice.size;
      return slice;
    case ByteRange::Kind::partial:
      break;
  }
  // For bytes=100-199 the stream seeks to 100 and is then bounded to 100 bytes.
  if (!g_seekable_seek(G_SEEKABLE(stream), static_cast<goffset>(slice.range.first), G_SEEK_SET, nullptr, &error)) {
    auto seek_failed = failed(500, error->message);
    g_error_free(error);
    g_object_unref(stream);
    return seek_failed;
  }
  slice.status = 206;
  slice.body_length = slice.range.length();
  slice.body = tiru_bounded_stream_new(G_INPUT_STREAM(stream), slice.body_length);
  return slice;
}

}  // namespace tiru
