/*
 * Collects a request body through a chain of asynchronous reads: read_piece grows the buffer and
 * starts a read, on_piece trims it and then starts the next read or calls finish. One
 * heap-allocated BodyRead travels through the chain, and finish is its single exit, where done
 * runs before the references and the record are released.
 */
#include "shell/call_body_reader.h"

#include <string>

namespace tiru {

namespace {

constexpr std::size_t kPieceBytes = 1 << 20;

// One body being read: the stream and the request stay referenced until `done` has run.
struct BodyRead {
  WebKitURISchemeRequest* request;
  GInputStream* stream;
  std::size_t limit;
  CallBodyDone done;
  Bytes body;
};

void finish(BodyRead* read, std::expected<Bytes, CallBodyRefusal> result) {
  read->done(std::move(result));
  g_object_unref(read->stream);
  g_object_unref(read->request);
  delete read;
}

void read_piece(BodyRead* read);

void on_piece(GObject* source, GAsyncResult* result, gpointer data) {
  auto* read = static_cast<BodyRead*>(data);
  GError* error = nullptr;
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (got < 0) {
    std::string text = std::string("the call's body could not be read: ") + error->message;
    g_error_free(error);
    return finish(read, std::unexpected(CallBodyRefusal{400, std::move(text)}));
  }
  // The buffer was grown by a full piece before the read, so the unfilled tail is cut off: 65536
  // bytes read into an empty body give 1048576 - 1048576 + 65536 = 65536.
  read->body.resize(read->body.size() - kPieceBytes + static_cast<std::size_t>(got));
  // A body of exactly limit bytes still passes.
  if (read->body.size() > read->limit) return finish(read, std::unexpected(call_body_too_large(read->limit)));
  if (got == 0) return finish(read, std::move(read->body));
  read_piece(read);
}

void read_piece(BodyRead* read) {
  const std::size_t start = read->body.size();
  read->body.resize(start + kPieceBytes);
  g_input_stream_read_async(read->stream, read->body.data() + start, kPieceBytes, G_PRIORITY_DEFAULT, nullptr,
                            on_piece, read);
}

}  // namespace

void read_call_body(WebKitURISchemeRequest* request, std::size_t limit, CallBodyDone done) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  // Without a stream, done runs at once, before this function returns.
  if (!stream) return done(Bytes{});
  g_object_ref(request);
  read_piece(new BodyRead{request, stream, limit, std::move(done), {}});
}

}  // namespace tiru
