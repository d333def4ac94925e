#include "shell/call_body_reader.h"

#include <memory>

namespace tiru {
namespace {

constexpr gsize kPieceBytes = 1 << 20;

struct BodyRead {
  WebKitURISchemeRequest* request;
  GInputStream* stream;
  std::size_t limit;
  std::function<void(std::expected<Bytes, CallBodyRefusal>)> done;
  Bytes body;

  ~BodyRead() {
    g_object_unref(stream);
    g_object_unref(request);
  }
};

void read_next_piece(std::unique_ptr<BodyRead> read);

void on_piece(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  GError* error = nullptr;
  GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (!piece) {
    std::string text = std::string("the call's body could not be read: ") + error->message;
    g_error_free(error);
    return read->done(std::unexpected(CallBodyRefusal{400, std::move(text)}));
  }
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(piece, &size));
  if (size == 0) {
    g_bytes_unref(piece);
    return read->done(std::move(read->body));
  }
  if (read->body.size() + size > read->limit) {
    g_bytes_unref(piece);
    return read->done(std::unexpected(call_body_too_large(read->limit)));
  }
  read->body.insert(read->body.end(), bytes, bytes + size);
  g_bytes_unref(piece);
  read_next_piece(std::move(read));
}

void read_next_piece(std::unique_ptr<BodyRead> read) {
  GInputStream* stream = read->stream;
  g_input_stream_read_bytes_async(stream, kPieceBytes, G_PRIORITY_DEFAULT, nullptr, on_piece, read.release());
}

}  // namespace

void read_call_body(WebKitURISchemeRequest* request, std::size_t limit,
                    std::function<void(std::expected<Bytes, CallBodyRefusal>)> done) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return done(Bytes{});
  g_object_ref(request);
  read_next_piece(std::unique_ptr<BodyRead>(new BodyRead{request, stream, limit, std::move(done), {}}));
}

}  // namespace tiru
