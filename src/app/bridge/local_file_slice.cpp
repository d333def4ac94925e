/*
 * Turns a requested path into a response description: status, error text, resolved path, size and,
 * on success, a stream over the bytes to send. Control runs through scope check, link resolution,
 * second scope check, opening and range choice, and each refusal leaves through one helper with no
 * body. The open descriptor passes from the opener to the stream object, which closes it once, and
 * the slice holds the stream's reference until it is destroyed or moved from.
 */
#include "app/bridge/local_file_slice.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/path_rules.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/whole_file.h"

namespace tiru {
namespace {

// A stream over a fixed run of bytes of a file, read by position through the system seam.
struct TiruFileRunStream {
  // Must stay the first field: GObject treats a pointer to this struct as a pointer to its parent,
  // and the casts below rely on that.
  GInputStream parent;
  int fd;
  guint64 offset;
  guint64 remaining;
};
struct TiruFileRunStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(TiruFileRunStream, tiru_file_run_stream, G_TYPE_INPUT_STREAM)

gssize run_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<TiruFileRunStream*>(stream);
  if (self->remaining == 0) return 0;
  // Capped so that a read never passes the end of the run. With 10 bytes remaining and a 4096-byte
  // buffer it asks for 10, and the next call returns 0, which GIO takes as end of stream.
  const gsize want = static_cast<gsize>(std::min<guint64>(count, self->remaining));
  ssize_t n;
  do n = sys().pread(self->fd, buffer, want, static_cast<off_t>(self->offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    // Kept in a local because the calls that build the error may change errno.
    const int error_number = errno;
    g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(error_number),
                        system_error_text(error_number).c_str());
    return -1;
  }
  self->offset += static_cast<guint64>(n);
  self->remaining -= static_cast<guint64>(n);
  return n;
}

gboolean run_close(GInputStream* stream, GCancellable*, GError**) {
  auto* self = reinterpret_cast<TiruFileRunStream*>(stream);
  // Swapping in -1 makes a second close harmless; finalize runs this again after an ordinary
  // close.
  if (self->fd >= 0) sys().close(std::exchange(self->fd, -1));
  return TRUE;
}

void run_finalize(GObject* object) {
  run_close(G_INPUT_STREAM(object), nullptr, nullptr);
  G_OBJECT_CLASS(tiru_file_run_stream_parent_class)->finalize(object);
}

void tiru_file_run_stream_class_init(TiruFileRunStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = run_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = run_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = run_close;
}

// GObject hands out zeroed memory, and 0 is a valid descriptor, so without this an object dropped
// early would close standard input.
void tiru_file_run_stream_init(TiruFileRunStream* self) { self->fd = -1; }

GInputStream* file_run_stream_new(SysFd fd, guint64 offset, guint64 length) {
  auto* self = static_cast<TiruFileRunStream*>(g_object_new(tiru_file_run_stream_get_type(), nullptr));
  // From here the stream alone owns the descriptor.
  self->fd = fd.release();
  self->offset = offset;
  self->remaining = length;
  return G_INPUT_STREAM(self);
}

unsigned status_for(int error_number) {
  if (error_number == ENOENT || error_number == ENOTDIR) return 404;
  if (error_number == EACCES || error_number == EPERM) return 403;
  return 500;
}

LocalFileSlice failed(unsigned status, std::string text) {
  LocalFileSlice slice;
  slice.status = status;
  slice.error = std::move(text);
  return slice;
}

}  // namespace

// Takes the stream and leaves null behind, so that only one of the two destructors drops the
// reference.
LocalFileSlice::LocalFileSlice(LocalFileSlice&& other) noexcept
    : status(other.status),
      error(std::move(other.error)),
      path(std::move(other.path)),
      size(other.size),
      range(other.range),
      body(std::exchange(other.body, nullptr)),
      body_length(other.body_length) {}

LocalFileSlice::~LocalFileSlice() {
  if (body) g_object_unref(body);
}

LocalFileSlice open_local_file_slice(const AssetScope& scope, std::string_view requested,
                                     const std::optional<std::string>& range_header) {
  auto admitted = scope.admit(requested);
  if (!admitted) return failed(403, std::string(kOutsideAssetScope));
  // Links are followed before the scope is asked again, so that none leads out of it.
  std::string resolved;
  if (sys().realpath(admitted->c_str(), resolved) != 0) return failed(status_for(errno), system_error_text(errno));
  if (is_in_system_folder(resolved) || !scope.admit(resolved)) return failed(403, std::string(kOutsideAssetScope));
  struct stat status;
  auto fd = open_regular_file(resolved, status);
  if (!fd) {
    // An error number of 0 carries no system error and becomes 404; status_for would turn it into
    // 500.
    const int error_number = fd.error().error_number;
    return failed(error_number == 0 ? 404 : status_for(error_number), std::move(fd.error().text));
  }

  LocalFileSlice slice;
  slice.path = std::move(resolved);
  slice.size = static_cast<std::uint64_t>(status.st_size);
  slice.range = range_header ? parse_byte_range(*range_header, slice.size) : ByteRange{};
  switch (slice.range.kind) {
    case ByteRange::Kind::unsatisfiable:
      // The body stays null and the error text empty here, but path and size are already set.
      slice.status = 416;
      return slice;
    case ByteRange::Kind::whole:
      slice.body_length = slice.size;
      slice.body = file_run_stream_new(std::move(*fd), 0, slice.body_length);
      return slice;
    case ByteRange::Kind::partial:
      slice.status = 206;
      slice.body_length = slice.range.length();
      slice.body = file_run_stream_new(std::move(*fd), slice.range.first, slice.body_length);
      return slice;
  }
  return slice;
}

}  // namespace tiru
