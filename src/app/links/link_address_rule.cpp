#include "app/links/link_address_rule.h"

#include <algorithm>
#include <array>

namespace tiru::links {
namespace {

struct Range4 {
  std::uint32_t base;
  int prefix;
};

constexpr std::array<Range4, 12> kRefused4{{
    {0x00000000, 8},    // "this network"
    {0x0A000000, 8},    // private
    {0x64400000, 10},   // shared address space
    {0x7F000000, 8},    // loopback
    {0xA9FE0000, 16},   // link-local
    {0xAC100000, 12},   // private
    {0xC0000000, 24},   // protocol assignments
    {0xC0A80000, 16},   // private
    {0xC6120000, 15},   // benchmarking
    {0xE0000000, 4},    // multicast
    {0xF0000000, 4},    // reserved
    {0xFFFFFFFF, 32},   // broadcast
}};

bool is_public4(std::span<const std::uint8_t, 4> bytes) {
  std::uint32_t value = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
  return std::none_of(kRefused4.begin(), kRefused4.end(), [value](const Range4& range) {
    std::uint32_t mask = range.prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - range.prefix);
    return (value & mask) == range.base;
  });
}

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

bool is_public6(std::span<const std::uint8_t, 16> bytes) {
  if (all_zero(bytes.first(15)) && bytes[15] <= 1) return false;  // :: and ::1
  // IPv4 inside IPv6: judged by the IPv4 address it carries.
  if (all_zero(bytes.first(10)) && bytes[10] == 0xFF && bytes[11] == 0xFF) return is_public4(bytes.subspan<12, 4>());
  if (all_zero(bytes.first(12))) return is_public4(bytes.subspan<12, 4>());
  constexpr std::array<std::uint8_t, 12> kNat64{0x00, 0x64, 0xFF, 0x9B};
  if (std::equal(kNat64.begin(), kNat64.end(), bytes.begin())) return is_public4(bytes.subspan<12, 4>());
  if (bytes[0] == 0x20 && bytes[1] == 0x02) return is_public4(bytes.subspan<2, 4>());
  if ((bytes[0] & 0xFE) == 0xFC) return false;                     // unique local
  if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80) return false;  // link-local
  if (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0xC0) return false;  // site-local
  if (bytes[0] == 0xFF) return false;                               // multicast
  return true;
}

}  // namespace

bool is_public_address(std::span<const std::uint8_t> address) {
  if (address.size() == 4) return is_public4(address.first<4>());
  if (address.size() == 16) return is_public6(address.first<16>());
  return false;
}

}  // namespace tiru::links
