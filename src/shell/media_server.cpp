#include "shell/media_server.h"

#include <libsoup/soup.h>

#include <fmt/format.h>
#include <future>
#include <stdexcept>

#include "app/bridge/ipc_request.h"
#include "app/bridge/reply_handoff.h"
#include "app/bridge/local_file_slice.h"
#include "app/bridge/document_sandbox.h"
#include "app/bridge/mime_types.h"
#include "app/bridge/random_token.h"

namespace tiru {

// Created by the constructor, filled in by the server thread, and deleted only after that thread
// has been joined.
struct MediaServer::Loop {
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
};

namespace {

constexpr gsize kChunkBytes = 256 * 1024;

// The state of one file response. slice must be declared before left, because members are
// initialised in that order and left reads slice.body_length.
struct Transfer {
  explicit Transfer(LocalFileSlice s) : slice(std::move(s)), left(slice.body_length) {}
  LocalFileSlice slice;
  std::uint64_t left;
};

void refuse(SoupServerMessage* msg, unsigned status, const std::string& text) {
  soup_server_message_set_status(msg, status, nullptr);
  // Copied because text may be a temporary that is gone before libsoup sends it.
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text.data(), text.size());
}

// Appends the next piece of the file, or completes the body when all is written.
void write_next_chunk(SoupServerMessage* msg, gpointer data) {
  auto* transfer = static_cast<Transfer*>(data);
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  if (transfer->left == 0) {
    soup_message_body_complete(body);
    return;
  }
  // A body of 600 KiB goes out as 256, 256 and 88 KiB when each read is filled; a shorter read
  // lowers left only by what it got.
  gsize want = static_cast<gsize>(std::min<std::uint64_t>(kChunkBytes, transfer->left));
  GBytes* chunk = g_input_stream_read_bytes(transfer->slice.body, want, nullptr, nullptr);
  if (!chunk || g_bytes_get_size(chunk) == 0) {  // the file shrank: end the connection short
    if (chunk) g_bytes_unref(chunk);
    transfer->left = 0;
    soup_message_body_complete(body);
    return;
  }
  transfer->left -= g_bytes_get_size(chunk);
  soup_message_body_append_bytes(body, chunk);
  g_bytes_unref(chunk);
}

struct Handler {
  const AssetScope* scope;
  const std::string* secret;
  ReplyHandoff* handoff;
};

// A held command reply, once, to our page's origin only: the name was handed to that page's call.
void hand_over_reply(SoupServerMessage* msg, ReplyHandoff& handoff, const std::string& name) {
  SoupMessageHeaders* response = soup_server_message_get_response_headers(msg);
  // Set before the checks below, so that the page's script can read the 404 reply as well.
  soup_message_headers_replace(response, "Access-Control-Allow-Origin", std::string(kPageOrigin).c_str());
  soup_message_headers_replace(response, "Vary", "Origin");
  soup_message_headers_replace(response, "Cache-Control", "no-store");
  const char* origin = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Origin");
  // Tested before take, so that a request from another origin does not use up the reply.
  if (!origin || std::string_view(origin) != kPageOrigin) return refuse(msg, 403, "forbidden");
  auto reply = handoff.take(name);
  if (!reply) return refuse(msg, 404, "no such reply");
  soup_server_message_set_status(msg, 200, nullptr);
  soup_message_headers_replace(response, "Content-Type", reply->content_type.c_str());
  // The bytes are sent without a copy: the heap-held shared_ptr keeps the reply alive until the
  // last reference to the GBytes is dropped, and the free function then deletes it.
  auto* keep = new std::shared_ptr<const HeldReply>(std::move(reply));
  GBytes* bytes = g_bytes_new_with_free_func((*keep)->data(), (*keep)->size(),
                                             +[](gpointer held) { delete static_cast<std::shared_ptr<const HeldReply>*>(held); },
                                             keep);
  soup_message_body_append_bytes(soup_server_message_get_response_body(msg), bytes);
  g_bytes_unref(bytes);
}

void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
  auto* handler = static_cast<Handler*>(data);
  SoupMessageHeaders* response = soup_server_message_get_response_headers(msg);
  if (std::string_view(soup_server_message_get_method(msg)) != "GET") {
    soup_message_headers_replace(response, "Allow", "GET");
    return refuse(msg, 405, "only GET is served");
  }
  if (auto name = handoff_name_from_path(path, *handler->secret)) return hand_over_reply(msg, *handler->handoff, *name);
  auto requested = media_request_path(path, *handler->secret);
  if (!requested) return refuse(msg, 403, "forbidden");

  const char* range = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Range");
  auto transfer = std::make_unique<Transfer>(open_local_file_slice(
      *handler->scope, *requested, range ? std::optional<std::string>(range) : std::nullopt));
  auto& slice = transfer->slice;
  soup_message_headers_replace(response, "Accept-Ranges", "bytes");
  if (slice.status == 416) {
    soup_message_headers_replace(response, "Content-Range", slice.range.content_range(slice.size).c_str());
    return refuse(msg, 416, "range not satisfiable");
  }
  if (!slice.body) return refuse(msg, slice.status, slice.error);

  soup_server_message_set_status(msg, slice.status, nullptr);
  const std::string_view mime = mime_type_for(slice.path);
  soup_message_headers_replace(response, "Content-Type", std::string(mime).c_str());
  if (auto policy = document_sandbox_policy(mime))
    soup_message_headers_replace(response, "Content-Security-Policy", std::string(*policy).c_str());
  if (slice.status == 206)
    soup_message_headers_replace(response, "Content-Range", slice.range.content_range(slice.size).c_str());
  soup_message_headers_set_encoding(response, SOUP_ENCODING_CONTENT_LENGTH);
  soup_message_headers_set_content_length(response, static_cast<goffset>(slice.body_length));

  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  // Otherwise libsoup would keep the chunks already written, and a large file would gather in
  // memory.
  soup_message_body_set_accumulate(body, FALSE);
  // From here on the finished handler owns the Transfer; that signal also comes when the client
  // disconnects midway.
  auto* owned = transfer.release();
  g_signal_connect(msg, "wrote-chunk", G_CALLBACK(write_next_chunk), owned);
  g_signal_connect_swapped(msg, "finished", G_CALLBACK(+[](gpointer data) { delete static_cast<Transfer*>(data); }),
                           owned);
  // The first piece is appended by hand because wrote-chunk fires only after a chunk has gone out;
  // for an empty file this call completes the body at once.
  write_next_chunk(msg, owned);
}

}  // namespace

MediaServer::MediaServer(AssetScope scope, ReplyHandoff& handoff)
    : scope_(std::move(scope)), handoff_(handoff), secret_(random_token()), loop_(new Loop) {
  std::promise<std::string> started;
  auto base = started.get_future();
  thread_ = std::thread([this, &started] {
    loop_->context = g_main_context_new();
    // Makes this context the thread's default, to which the SoupServer below attaches. It also
    // acquires the context for this thread, so the destructor's g_main_context_invoke queues its
    // call here instead of running it in the calling thread.
    g_main_context_push_thread_default(loop_->context);
    loop_->loop = g_main_loop_new(loop_->context, FALSE);
    SoupServer* server = soup_server_new("server-header", nullptr, nullptr);
    Handler handler{&scope_, &secret_, &handoff_};
    soup_server_add_handler(server, nullptr, handle, &handler, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free port, which is then read back from the server's URI.
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      started.set_exception(std::make_exception_ptr(std::runtime_error(error->message)));
      g_error_free(error);
    } else {
      GSList* uris = soup_server_get_uris(server);
      int port = g_uri_get_port(static_cast<GUri*>(uris->data));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
      started.set_value(fmt::format("http://127.0.0.1:{}", port));
      g_main_loop_run(loop_->loop);
    }
    g_object_unref(server);
    g_main_loop_unref(loop_->loop);
    g_main_context_pop_thread_default(loop_->context);
    g_main_context_unref(loop_->context);
  });
  try {
    origin_ = base.get();
    base_url_ = origin_ + "/" + secret_ + "/";
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the thread and loop_
    // are cleaned up here. After a listen failure the thread skips the main loop and ends by
    // itself.
    thread_.join();
    delete loop_;
    throw;
  }
}

std::string MediaServer::reply_url(std::string_view name) const { return origin_ + handoff_path(secret_, name); }

MediaServer::~MediaServer() {
  // The quit is queued on the server's context and runs inside the loop, so it still takes effect
  // if the loop has not quite started. Only after the join may loop_ be deleted, as the thread
  // uses it until its end.
  g_main_context_invoke(
      loop_->context, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; },
      loop_->loop);
  thread_.join();
  delete loop_;
}

}  // namespace tiru
