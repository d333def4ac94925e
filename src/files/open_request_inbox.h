#pragma once
// The open-request inbox in the data folder: outside programs drop "open-request-*.json" files asking the
// program to open something; the interface answers each once with an "open-result-*.json" file.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tiru {

struct OpenRequestFile {
  std::string name;
  std::string content;
};
void to_json(Json& j, const OpenRequestFile& request);

inline constexpr std::size_t kInboxFileLimit = 65'536;   // bytes of a listed request or of a result
inline constexpr std::size_t kInboxListLimit = 128;      // requests per listing: the newest
inline constexpr std::size_t kInboxNameLimit = 240;      // bytes of a request or result name

// "open-request-" ... ".json", at most 240 bytes, no "/", "\", ".." or NUL.
bool is_open_request_file_name(std::string_view name);

// Publishes a result inside `folder`: complete and flushed, never replacing a result already there.
std::expected<void, std::string> write_open_result_file_in_dir(const std::string& folder, const std::string& name,
                                                               const std::string& content);

// Commands. A request file that cannot be read as UTF-8 text is left out of the listing, so that it never
// holds up the others.
std::expected<std::vector<OpenRequestFile>, std::string> list_open_request_files();
std::expected<void, std::string> remove_open_request_file(const std::string& name);
std::expected<void, std::string> write_open_result_file(const std::string& name, const std::string& content);

}  // namespace tiru
