// The custom schemes: the page's own origin (embedded interface and command calls), the
// asset scheme for local files, and the "office" scheme.
#include <fmt/format.h>

#include "app/bridge/asset_index.h"
#include "app/bridge/call_body.h"
#include "app/bridge/document_sandbox.h"
#include "app/bridge/ipc_request.h"
#include "app/bridge/local_file_slice.h"
#include "app/bridge/mime_types.h"
#include "app/bridge/percent_decoding.h"
#include "app/bridge/reply_handoff.h"
#include "shell/call_body_reader.h"
#include "shell/office_scheme.h"
#include "shell/scheme_reply.h"
#include "shell/shell.h"

namespace tiru {
namespace {

// Goes on errors, handed-off replies and inline replies alike, so that no cache answers a later
// call with an earlier call's result.
const HeaderList kNoStore{{"Cache-Control", "no-store"}};

// A null method counts as GET, so on_page_request serves such a request and on_ipc_request answers
// it with 405.
std::string method_of(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  return method ? method : "GET";
}

// The reply's bytes become the response body without another copy.
template <typename Buffer>
GBytes* bytes_taking(Buffer buffer) {
  // The pointer is taken only after the move to the heap, because a short string keeps its
  // characters inside the object itself. The GBytes then owns the buffer and deletes it with its
  // last reference; the caller must unref what it gets.
  auto* owned = new Buffer(std::move(buffer));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    [](gpointer data) { delete static_cast<Buffer*>(data); }, owned);
}

// Large replies wait at the loopback server, and the answer only says where: the page's bridge fetches
// them from there, which this web view reads faster than a custom-scheme answer.
void finish_reply(WebKitURISchemeRequest* request, Reply reply, MediaServer* media, ReplyHandoff& handoff,
                  std::size_t handoff_from) {
  if (reply.kind == Reply::Kind::error) return finish_scheme_text(request, 400, reply.error, kNoStore);
  HeldReply held;
  if (reply.kind == Reply::Kind::raw) {
    held.content_type = "application/octet-stream";
    held.bytes = std::move(reply.bytes);
  } else {
    // JSON that is already written goes out as it is. Otherwise the value is dumped compactly, and
    // invalid UTF-8 is replaced instead of making dump throw.
    held.content_type = "application/json";
    held.text = reply.is_written() ? std::move(reply.json_text)
                                   : reply.value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // The threshold itself is handed off: with handoff_from at 1000, a reply of 999 bytes goes
  // inline and one of 1000 is held. Without a media server every reply goes inline, whatever its
  // size.
  if (media && held.size() >= handoff_from) {
    HeaderList headers = kNoStore;
    headers.emplace_back(kHandoffHeader, media->reply_url(handoff.hold(std::move(held))));
    return finish_scheme_text(request, 200, "", headers);
  }
  // At most one of the two buffers is filled: a raw reply never sets `text`. If both are empty,
  // the body is simply empty.
  GBytes* body = held.text.empty() ? bytes_taking(std::move(held.bytes)) : bytes_taking(std::move(held.text));
  finish_scheme_request(request, 200, held.content_type, kNoStore, body);
  g_bytes_unref(body);
}

// Answers for our page's origin only: fetches from it to our other schemes are cross-origin.
// The page reads the range headers (ranged readers check Content-Range).
HeaderList cross_origin_headers() {
  return {{"Access-Control-Allow-Origin", std::string(kPageOrigin)},
          {"Access-Control-Expose-Headers", "Content-Range, Content-Length, Accept-Ranges"},
          {"Vary", "Origin"}};
}

}  // namespace

void Shell::on_page_request(WebKitURISchemeRequest* request) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  // Must come before the method check: command calls are POST requests and would otherwise be
  // answered with 405.
  if (auto command = ipc_command_from_path(path)) return on_ipc_request(request, *command);
  if (method_of(request) != "GET") return finish_scheme_text(request, 405, "only GET is served");

  // The decoded path only selects an index entry; the resource name is built from the entry's own
  // path. `bytes` stays null both for an unknown path and for a missing resource, so past the 404
  // below `entry` is known to be set.
  const AssetEntry* entry = find_asset(context_->asset_index, percent_decode(path));
  GBytes* bytes = nullptr;
  if (entry) {
    std::string resource = std::string(kEmbeddedAssetPrefix) + std::string(entry->path);
    bytes = g_resource_lookup_data(context_->assets, resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  }
  if (!bytes) return finish_scheme_text(request, 404, "not found: " + path);
  finish_scheme_request(request, 200, entry->mime, {}, bytes);
  g_bytes_unref(bytes);
}

void Shell::on_ipc_request(WebKitURISchemeRequest* request, const std::string& command) {
  if (!accepting_) return finish_scheme_text(request, 503, "the program is quitting");
  PageWindow* page = window_of_view(webkit_uri_scheme_request_get_web_view(request));
  // The token is a view into the page, so `caller` is used at once and not kept. A view without a
  // window gives false and an empty token, and ipc_refusal decides what that means.
  IpcCaller caller{page != nullptr, request_header(request, "Origin"),
                   request_header(request, std::string(kTokenHeader).c_str()),
                   page ? std::string_view(page->token) : std::string_view()};
  if (auto refusal = ipc_refusal(caller)) return finish_scheme_text(request, 403, *refusal);
  if (method_of(request) != "POST") return finish_scheme_text(request, 405, "command calls are POST requests");

  const CallBodyKind kind = call_body_kind(request_header(request, "Content-Type").value_or(""));
  // The option can lower the limit but not raise it: if the kind allows 100 bytes, an option of 10
  // gives 10 and an option of 500 still gives 100.
  const std::size_t limit = std::min(call_body_limit(kind), options_.call_body_limit.value_or(SIZE_MAX));
  // The label is copied and `page` is not captured, because the window may be gone by the time the
  // body has been read.
  read_call_body(request, limit, [this, request, label = page->label, command, kind](auto body) {
    if (!body) return finish_scheme_text(request, body.error().status, body.error().text);
    // Checked again because quitting may have begun while the body was being read.
    if (!accepting_) return finish_scheme_text(request, 503, "the program is quitting");
    run_call(request, label, command, kind, std::move(*body));
  });
}

void Shell::run_call(WebKitURISchemeRequest* request, const std::string& label, const std::string& command,
                     CallBodyKind kind, Bytes body) {
  auto payload = call_payload(kind, std::move(body));
  if (!payload) return finish_scheme_text(request, payload.error().status, payload.error().text);

  // This reference keeps the request alive until the command answers, possibly much later.
  // `resolve` gives it back, so it must run exactly once: a call that never resolves leaks the
  // request, and a second call would release it twice.
  g_object_ref(request);
  auto resolve = [this, request](Reply reply) {
    finish_reply(request, std::move(reply), media_.get(), handoff_, options_.handoff_from.value_or(kHandoffFrom));
    g_object_unref(request);
  };
  table_->invoke(CommandCall{command, std::move(*payload), label, std::move(resolve)});
}

void Shell::on_asset_request(WebKitURISchemeRequest* request) {
  const std::string method = method_of(request);
  if (method == "OPTIONS") {  // a CORS preflight from our page
    HeaderList headers = cross_origin_headers();
    headers.emplace_back("Access-Control-Allow-Methods", "GET");
    headers.emplace_back("Access-Control-Allow-Headers", "Range");
    return finish_scheme_text(request, 204, "", headers);
  }
  // The refusal carries the cross-origin headers too; without them the page's fetch would fail
  // without showing the status.
  if (method != "GET") return finish_scheme_text(request, 405, "only GET is served", cross_origin_headers());
  // Resolving, opening and seeking may block on slow disks: done on the pool, answered on the main loop.
  g_object_ref(request);
  // The path and the Range header are read here, before the job leaves the main loop, so the
  // pool's thread only carries the request pointer and does not use it.
  pool_.submit([this, request, requested = asset_path_from_url_path(webkit_uri_scheme_request_get_path(request)),
                range = request_header(request, "Range")] {
    auto slice = std::make_shared<LocalFileSlice>(open_local_file_slice(*scope_, requested, range));
    main_.post([request, slice] {
      HeaderList headers = cross_origin_headers();
      headers.emplace_back("Accept-Ranges", "bytes");
      // Only answers about a range carry this header; a plain 200 goes without it.
      if (slice->status == 206 || slice->status == 416)
        headers.emplace_back("Content-Range", slice->range.content_range(slice->size));
      const std::string_view mime = mime_type_for(slice->path);
      if (auto policy = document_sandbox_policy(mime)) headers.emplace_back("Content-Security-Policy", *policy);
      // Without a body the answer is text: a fixed message for 416, the slice's own error for the
      // rest. The headers go along either way, so the page can read a failure as well.
      if (slice->body)
        finish_scheme_request(request, slice->status, mime, headers, slice->body,
                              static_cast<gint64>(slice->body_length));
      else
        finish_scheme_text(request, slice->status, slice->status == 416 ? "range not satisfiable" : slice->error,
                           headers);
      // Gives back the reference taken before the job was submitted, once either branch has
      // answered.
      g_object_unref(request);
    });
  });
}

void Shell::on_office_request(WebKitURISchemeRequest* request) {
  // Answered asynchronously: package members are read on the pool.
  g_object_ref(request);
  // The URI is copied now, so the pool's thread needs nothing from the request.
  pool_.submit([this, request, uri = std::string(webkit_uri_scheme_request_get_uri(request))] {
    auto answer = std::make_shared<SchemeAnswer>(office_scheme_answer(uri));
    main_.post([request, answer] {
      // Moves the body out of the shared answer; the status, type and headers read next are
      // untouched by this.
      GBytes* bytes = bytes_taking(std::move(answer->body));
      finish_scheme_request(request, answer->status, answer->content_type, answer->headers, bytes);
      g_bytes_unref(bytes);
      g_object_unref(request);
    });
  });
}

}  // namespace tiru
