#pragma once
#include <cstdint>
#include <vector>

namespace tiru {
using Bytes = std::vector<std::uint8_t>;

// A reply sent as the bytes themselves (the page receives an ArrayBuffer).
struct RawBody {
  Bytes bytes;
};

// A reply sent as a JSON array of numbers 0..255.
struct JsonBytes {
  Bytes bytes;
};
}  // namespace tiru
