/*
 * Parses minisign keys and signatures and checks a downloaded package against them. Both parsers
 * undo an outer base64 layer, split the text into lines and decode the inner base64 lines, whose
 * fixed lengths they check before copying fields out. verify_file then compares key ids, checks
 * the signature over the package (its hash or its bytes) and finally the global signature that
 * binds the trusted comment. Only when all of these pass does it return success.
 */
#include "app/updater/minisign.h"

#include <fcntl.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base64.h"
#include "core/sys.h"
#include "core/sys_error.h"
#include "core/sys_io.h"
#include "core/whole_file.h"

namespace tiru::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The views point into `text`, which must outlive them. A final newline adds no empty line, and
// CRLF endings are accepted: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::expected<std::string, std::string> decoded_text(std::string_view base64_file, std::string_view what) {
  auto bytes = base64_decode(base64_file);
  if (!bytes) return std::unexpected(std::string(what) + " is not valid base64");
  return std::string(bytes->begin(), bytes->end());
}

// Does no bounds check: callers first make sure that `from` holds at least `offset` + N bytes.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const Bytes& from, std::size_t offset) {
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
}

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  // minisign shows the id as a little-endian number.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  // The last byte is printed first, so an id stored as 01 02 03 04 05 06 07 08 reads
  // 0807060504030201.
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    text += kHex[*it >> 4];
    text += kHex[*it & 15];
  }
  return text;
}

void ensure_sodium() {
  // The static initialiser runs sodium_init once, even when several threads arrive together.
  static const int ready = sodium_init();
  (void)ready;  // 1 when already initialised, -1 only without a random source, which verifying does not use
}

std::expected<std::array<std::uint8_t, 64>, std::string> blake2b_of_file(const std::string& path) {
  struct stat status {};
  auto fd = open_regular_file(path, status);
  if (!fd) return std::unexpected("the downloaded update could not be read: " + fd.error().text);
  crypto_generichash_state state;
  // No key and a 64-byte output make this plain BLAKE2b-512, the hash that a prehashed signature
  // covers.
  crypto_generichash_init(&state, nullptr, 0, 64);
  std::vector<std::uint8_t> buffer(1 << 20);
  for (;;) {
    ssize_t got = sys().read(fd->get(), buffer.data(), buffer.size());
    // A read interrupted by a signal has consumed nothing, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected("the downloaded update could not be read: " + system_error_text(errno));
    if (got == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<std::size_t>(got));
  }
  std::array<std::uint8_t, 64> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

}  // namespace

std::expected<MinisignKey, std::string> parse_public_key(std::string_view base64_file) {
  auto text = decoded_text(base64_file, "the minisign public key");
  if (!text) return std::unexpected(text.error());
  auto lines = lines_of(*text);
  // The comment line is optional here, so the bare key line is accepted too.
  std::size_t at = !lines.empty() && lines[0].starts_with(kUntrusted) ? 1 : 0;
  auto bytes = at < lines.size() ? base64_decode(lines[at]) : std::unexpected(std::string());
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, hence the offsets 2
  // and 10 below.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
    return std::unexpected(std::string("the minisign public key is not in minisign's format"));
  MinisignKey key;
  copy_into(key.key_id, *bytes, 2);
  copy_into(key.public_key, *bytes, 10);
  return key;
}

std::expected<MinisignSignature, std::string> parse_signature(std::string_view base64_file) {
  auto text = decoded_text(base64_file, "the update's signature");
  if (!text) return std::unexpected(text.error());
  const std::string malformed = "the update's signature is not in minisign's format";
  auto lines = lines_of(*text);
  // The four lines are the untrusted comment, the signature, the trusted comment and the global
  // signature. Lines after them are ignored.
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return std::unexpected(malformed);
  auto main = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // The main line holds 2 + 8 + 64 = 74 bytes: algorithm, key id and signature. The global line is
  // a bare 64-byte signature.
  if (!main || main->size() != 74 || !global || global->size() != 64) return std::unexpected(malformed);
  MinisignSignature signature;
  std::string_view algorithm(reinterpret_cast<const char*>(main->data()), 2);
  if (algorithm != "ED" && algorithm != "Ed")
    return std::unexpected(std::string("the update's signature uses an unknown algorithm"));
  signature.prehashed = algorithm == "ED";
  copy_into(signature.key_id, *main, 2);
  copy_into(signature.signature, *main, 10);
  // The prefix, including its trailing space, is dropped because the global signature covers only
  // the text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(signature.global_signature, *global, 0);
  return signature;
}

std::expected<void, std::string> verify_file(const std::string& path, const MinisignSignature& signature,
                                             const MinisignKey& key) {
  ensure_sodium();
  // The key id only picks the clearer error for a wrong key; it proves nothing, since the
  // signature is still checked below.
  if (signature.key_id != key.key_id)
    return std::unexpected("the update's signature was made with another key (keyid " +
                           key_id_text(signature.key_id) + ", expected " + key_id_text(key.key_id) + ")");
  bool valid = false;
  if (signature.prehashed) {
    auto hash = blake2b_of_file(path);
    if (!hash) return std::unexpected(hash.error());
    valid = crypto_sign_verify_detached(signature.signature.data(), hash->data(), hash->size(),
                                        key.public_key.data()) == 0;
  } else {
    // Here the signature covers the bytes themselves and the verify call wants them in one buffer,
    // so the size is capped. EFBIG marks a file over that cap.
    auto bytes = read_regular_file(path, kLegacySignedLimit);
    if (!bytes && bytes.error().error_number == EFBIG)
      return std::unexpected(std::string("the update's legacy signature is refused for packages over 256 MiB"));
    if (!bytes) return std::unexpected("the downloaded update could not be read: " + bytes.error().text);
    valid = crypto_sign_verify_detached(signature.signature.data(), bytes->data(), bytes->size(),
                                        key.public_key.data()) == 0;
  }
  if (!valid) return std::unexpected(std::string("the update's signature does not match the package"));
  // The global signature covers the 64 signature bytes followed directly by the comment text.
  // Without this check the comment could be changed while the package signature still matched.
  std::vector<std::uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.public_key.data()) != 0)
    return std::unexpected(std::string("the update's signature does not match its trusted comment"));
  return {};
}

}  // namespace tiru::updater
