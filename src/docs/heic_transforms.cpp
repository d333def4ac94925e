/*
 * Parses just enough of the HEIF box structure to learn whether the primary image has an irot or
 * imir property. The meta box is located and loaded from disk, then everything else works on spans
 * into that one buffer, which must outlive the boxes. The path leads from pitm (which item is
 * primary) through ipma (which properties an item has) to ipco (the properties themselves). Sizes
 * and counts come from the file, so reads are bounds-checked and malformed structure gives none,
 * meaning unknown, as opposed to false.
 */
#include "docs/heic_transforms.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "core/sys.h"
#include "core/sys_io.h"

namespace tiru::heic_transforms {
namespace {

constexpr std::uint64_t max_meta_bytes = 64ull << 20;  // far above any real item table

// Big-endian reads over a bounded span; every read past the end sets `failed`.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // A failed read returns 0, which is also a valid value, so callers have to look at failed()
  // before trusting a result.
  std::uint64_t number(int width) {
    if (!has(width)) return fail();
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | bytes_[pos_++];
    return value;
  }
  std::span<const std::uint8_t> take(std::uint64_t n) {
    if (!has(n)) return fail(), std::span<const std::uint8_t>{};
    auto part = bytes_.subspan(pos_, n);
    pos_ += n;
    return part;
  }
  bool at_end() const { return pos_ >= bytes_.size(); }
  bool failed() const { return failed_; }

 private:
  // `pos_` never passes the end, so the subtraction cannot wrap; comparing this way also avoids
  // the overflow that `pos_ + n` could have.
  bool has(std::uint64_t n) const { return !failed_ && n <= bytes_.size() - pos_; }
  std::uint64_t fail() {
    failed_ = true;
    pos_ = bytes_.size();
    return 0;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// The fifth byte of `type` stays zero so that strcmp works on it. `body` borrows from the parsed
// buffer.
struct Box {
  char type[5] = {};
  std::span<const std::uint8_t> body;
};

// The boxes directly inside `bytes`, in order; none on a malformed size.
std::optional<std::vector<Box>> children(std::span<const std::uint8_t> bytes) {
  std::vector<Box> boxes;
  Reader r(bytes);
  while (!r.at_end()) {
    std::uint64_t size = r.number(4);
    Box box;
    auto type = r.take(4);
    if (r.failed()) return std::nullopt;
    std::memcpy(box.type, type.data(), 4);
    std::uint64_t header = 8;
    // A size of 1 means that the real size follows the type as 8 bytes, making the header 16 bytes
    // long. Sizes include the header: a plain box of size 20 has a 12-byte body.
    if (size == 1) {
      size = r.number(8);
      header = 16;
    }
    if (size < header) return std::nullopt;  // also "to the end" (0), which only top-level boxes use
    box.body = r.take(size - header);
    if (r.failed()) return std::nullopt;
    boxes.push_back(box);
  }
  return boxes;
}

const Box* find(const std::vector<Box>& boxes, const char* type) {
  for (const auto& b : boxes)
    if (std::strcmp(b.type, type) == 0) return &b;
  return nullptr;
}

// Reads at an explicit offset, so the descriptor's own position plays no part. Reaching the end of
// the file early counts as failure.
bool pread_exactly(int fd, std::uint8_t* out, std::uint64_t size, std::uint64_t offset) {
  std::uint64_t done = 0;
  while (done < size) {
    ssize_t n = sys().pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

// The body of the top-level "meta" box, read from the file.
std::optional<std::vector<std::uint8_t>> read_meta(const std::string& path) {
  SysFd fd(sys().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0));
  if (!fd) return std::nullopt;
  // Hops from one top-level box to the next, reading only headers, so large image data is skipped.
  // Without a meta box, the header read at the end of the file fails and ends the loop.
  for (std::uint64_t at = 0;;) {
    std::uint8_t head[16];
    if (!pread_exactly(fd.get(), head, 8, at)) return std::nullopt;
    std::uint64_t size = Reader({head, 8}).number(4);
    std::uint64_t header = 8;
    if (size == 1) {
      if (!pread_exactly(fd.get(), head + 8, 8, at + 8)) return std::nullopt;
      size = Reader({head + 8, 8}).number(8);
      header = 16;
    }
    if (size < header) return std::nullopt;  // also "to the end of the file" (0): no meta box follows
    if (std::memcmp(head + 4, "meta", 4) != 0) {
      // A 64-bit size near the maximum would wrap `at` round to an earlier offset.
      if (size > std::numeric_limits<std::uint64_t>::max() - at) return std::nullopt;
      at += size;
      continue;
    }
    // Tested before the allocation, since the size is whatever the file claims.
    if (size - header > max_meta_bytes) return std::nullopt;
    std::vector<std::uint8_t> body(size - header);
    if (!pread_exactly(fd.get(), body.data(), body.size(), at + header)) return std::nullopt;
    return body;
  }
}

}  // namespace

std::optional<bool> primary_has_transform(const std::string& path) {
  auto meta = read_meta(path);
  if (!meta || meta->size() < 4) return std::nullopt;
  auto boxes = children(std::span<const std::uint8_t>(*meta).subspan(4));  // after version and flags
  if (!boxes) return std::nullopt;
  const Box* pitm = find(*boxes, "pitm");
  const Box* iprp = find(*boxes, "iprp");
  if (!pitm || !iprp) return std::nullopt;

  Reader pr(pitm->body);
  std::uint64_t version = pr.number(1);
  pr.number(3);
  // Version 0 stores the item number in 2 bytes, later versions in 4; the 3 flag bytes before it
  // are read only to step over them.
  std::uint64_t primary = pr.number(version == 0 ? 2 : 4);
  if (pr.failed()) return std::nullopt;

  auto props = children(iprp->body);
  if (!props) return std::nullopt;
  const Box* ipco = find(*props, "ipco");
  if (!ipco) return std::nullopt;
  auto properties = children(ipco->body);
  if (!properties) return std::nullopt;

  for (const auto& ipma : *props) {
    if (std::strcmp(ipma.type, "ipma") != 0) continue;
    Reader r(ipma.body);
    std::uint64_t ipma_version = r.number(1);
    std::uint64_t flags = r.number(3);
    std::uint64_t entries = r.number(4);
    // `entries` can claim up to about four billion, so the loop also stops at the first failed
    // read.
    for (std::uint64_t e = 0; e < entries && !r.failed(); ++e) {
      std::uint64_t item = r.number(ipma_version < 1 ? 2 : 4);
      std::uint64_t count = r.number(1);
      for (std::uint64_t a = 0; a < count && !r.failed(); ++a) {
        // The top bit marks a property as essential and is masked off. Byte 0x83 gives index 3,
        // the third box in ipco, found at position 2 because indices start at 1; index 0 stands
        // for no property.
        std::uint64_t index = (flags & 1) ? (r.number(2) & 0x7fff) : (r.number(1) & 0x7f);
        // The test comes after the read, because entries of other items still have to be consumed
        // to reach the next one.
        if (item != primary || index == 0 || index > properties->size()) continue;
        const char* type = (*properties)[index - 1].type;
        if (std::strcmp(type, "irot") == 0 || std::strcmp(type, "imir") == 0) return true;
      }
    }
    // A table cut short might have hidden a transform, so the answer is unknown and not false.
    if (r.failed()) return std::nullopt;
  }
  return false;
}

}  // namespace tiru::heic_transforms
