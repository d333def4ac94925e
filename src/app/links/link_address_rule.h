#pragma once
// Which peers a linked page's fetch may connect to. A page hands the program any address it likes,
// so the fetch must not become a way into this machine or the local network.
#include <cstdint>
#include <span>

namespace tiru::links {

// The address in network byte order (4 or 16 bytes). Refused: unspecified, loopback, private,
// shared (carrier-grade NAT), link-local, multicast and broadcast ranges, unique-local and
// site-local IPv6, and IPv4 carried inside IPv6 (mapped, compatible, NAT64, 6to4) by the IPv4 rule.
bool is_public_address(std::span<const std::uint8_t> address);

}  // namespace tiru::links
