#pragma once
// Images attached to a chat message for the user's agent, stored as files in the
// data folder's "chat-images"; each save also removes week-old ones.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace tiru {

namespace chat_images {
inline constexpr std::size_t max_bytes = 20'971'520;
inline constexpr std::uint64_t retention_secs = 604'800;

// "png", "jpg", "webp" or "gif" by the first bytes; none for anything else.
std::optional<std::string_view> extension_of(std::span<const std::uint8_t> bytes);
}  // namespace chat_images

namespace agent_window {
// Stores `bytes` in `folder` (created with its parents) under a name made from the
// moment of the save, after removing "shot-" files older than the retention.
std::expected<std::string, std::string> save_chat_image_in(const std::string& folder,
                                                           std::span<const std::uint8_t> bytes,
                                                           std::uint64_t secs, std::uint32_t nanos);
}  // namespace agent_window

// One stored chat image for a thumbnail, by its name inside the data folder's "chat-images": only a regular
// file (never a link) with an image extension, of at most max_bytes.
std::expected<RawBody, std::string> read_chat_image(const std::string& name);

// `data` is the image in strict standard base64; answers the stored file's path.
std::expected<std::string, std::string> save_chat_image(const std::string& data);

}  // namespace tiru
