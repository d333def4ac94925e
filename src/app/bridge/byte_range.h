#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tiru {

// What a `Range` request header asks of a body of `size` bytes.
struct ByteRange {
  enum class Kind { whole, partial, unsatisfiable };
  Kind kind = Kind::whole;
  std::uint64_t first = 0;  // inclusive
  std::uint64_t last = 0;   // inclusive; meaningful for partial only

  std::uint64_t length() const { return last - first + 1; }
  // "bytes first-last/size" for partial, "bytes */size" for unsatisfiable.
  std::string content_range(std::uint64_t size) const;
};

// One range "bytes=a-b", "bytes=a-" or "bytes=-n". An absent, malformed or multi-range
// header asks for the whole body; a range starting at or past the end is unsatisfiable.
ByteRange parse_byte_range(std::string_view header, std::uint64_t size);

}  // namespace tiru
