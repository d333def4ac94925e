#pragma once
// Update packages are trusted only when signed with the configured key, in minisign's file format.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tiru::updater {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

struct MinisignSignature {
  bool prehashed = true;  // "ED": over the BLAKE2b-512 hash; "Ed": over the bytes themselves
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};  // over signature and trusted comment
};

// Both take base64 of the whole file minisign writes (comment lines included).
std::expected<MinisignKey, std::string> parse_public_key(std::string_view base64_file);
std::expected<MinisignSignature, std::string> parse_signature(std::string_view base64_file);

// Packages signed the legacy way must be held whole in memory; larger ones are refused.
inline constexpr std::uint64_t kLegacySignedLimit = 256ull << 20;

// Checks the file at `path`, read through the system seam in pieces. Every failure names the signature,
// except a file that cannot be read.
std::expected<void, std::string> verify_file(const std::string& path, const MinisignSignature& signature,
                                             const MinisignKey& key);

}  // namespace tiru::updater
