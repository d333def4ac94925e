/*
 * Turns the JSON arguments of a dialog call into typed option structs, and the chosen paths back
 * into JSON. Small readers each take one member, treat absent and null alike as not given, and
 * return an error text when the type is wrong. The two public parsers start from a default-built
 * struct, run the readers over it and pass on the first error, so a caller gets either complete
 * options or one message.
 */
#include "app/windows/dialog_options.h"

#include <cctype>

#include <fmt/format.h>

namespace tiru {
namespace {

std::string bad_option(std::string_view key, std::string_view expected) {
  return fmt::format("invalid dialog option `{}`: expected {}", key, expected);
}

// An optional member: absent or null leaves `out` as it is.
template <typename V>
std::expected<void, std::string> read_member(const Json& object, const char* key, std::optional<V>& out,
                                             bool (Json::*is)() const, std::string_view expected) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  // `is` is the Json type test that goes with V, so get<V> runs only on a value that passed it,
  // and `out` stays untouched on a mismatch.
  if (!((*it).*is)()) return std::unexpected(bad_option(key, expected));
  out = it->get<V>();
  return {};
}

std::expected<void, std::string> read_text(const Json& object, const char* key, std::optional<std::string>& out) {
  return read_member(object, key, out, &Json::is_string, "a string");
}

std::expected<void, std::string> read_flag(const Json& object, const char* key, bool& out) {
  // The optional tells an absent flag from an explicit false, so a missing member keeps the
  // default already in `out`.
  std::optional<bool> flag;
  if (auto ok = read_member(object, key, flag, &Json::is_boolean, "a boolean"); !ok) return ok;
  if (flag) out = *flag;
  return {};
}

std::expected<std::vector<DialogFilter>, std::string> read_filters(const Json& options) {
  std::vector<DialogFilter> filters;
  auto it = options.find("filters");
  if (it == options.end() || it->is_null()) return filters;
  constexpr std::string_view kShape = "a list of {name, extensions}";
  if (!it->is_array()) return std::unexpected(bad_option("filters", kShape));
  for (const auto& entry : *it) {
    // Each lookup by key runs only after contains has found the member, so the order of these
    // tests matters. One bad entry rejects the whole list; an empty extensions array passes.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("extensions") ||
        !entry["extensions"].is_array())
      return std::unexpected(bad_option("filters", kShape));
    DialogFilter filter{entry["name"].get<std::string>(), {}};
    for (const auto& extension : entry["extensions"]) {
      if (!extension.is_string()) return std::unexpected(bad_option("filters", kShape));
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// E is deduced from `out`, since the nested braces of `choices` give nothing to deduce from.
// Matching is exact and case-sensitive; for `buttons`, an unknown word gives: expected one of
// "ok", "ok_cancel", "yes_no".
template <typename E>
std::expected<void, std::string> read_choice(const Json& object, const char* key,
                                             std::initializer_list<std::pair<std::string_view, E>> choices, E& out) {
  std::optional<std::string> word;
  if (auto ok = read_text(object, key, word); !ok) return ok;
  if (!word) return {};
  for (const auto& [name, value] : choices)
    if (*word == name) {
      out = value;
      return {};
    }
  std::string names;
  for (const auto& choice : choices) names += (names.empty() ? "\"" : ", \"") + std::string(choice.first) + "\"";
  return std::unexpected(bad_option(key, "one of " + names));
}

}  // namespace

std::expected<FileDialogOptions, std::string> file_dialog_options(const Json& args) {
  FileDialogOptions options;
  if (!args.is_object()) return std::unexpected(bad_option("options", "an object"));
  auto it = args.find("options");
  if (it == args.end() || it->is_null()) return options;
  if (!it->is_object()) return std::unexpected(bad_option("options", "an object"));
  const Json& given = *it;
  // All four readers run, in this order, before the loop looks at a result; with several bad
  // members the first in the list is reported.
  for (auto ok : {read_text(given, "title", options.title), read_text(given, "defaultPath", options.default_path),
                  read_flag(given, "multiple", options.multiple), read_flag(given, "directory", options.directory)})
    if (!ok) return std::unexpected(ok.error());
  auto filters = read_filters(given);
  if (!filters) return std::unexpected(filters.error());
  options.filters = std::move(*filters);
  return options;
}

std::expected<MessageDialogOptions, std::string> message_dialog_options(const Json& args) {
  using Kind = MessageDialogOptions::Kind;
  using Buttons = MessageDialogOptions::Buttons;
  MessageDialogOptions options;
  if (!args.is_object() || !args.contains("message") || !args["message"].is_string())
    return std::unexpected(bad_option("message", "a string"));
  options.message = args["message"].get<std::string>();
  for (auto ok : {read_text(args, "title", options.title),
                  read_choice(args, "kind", {{"info", Kind::info}, {"warning", Kind::warning}, {"error", Kind::error}},
                              options.kind),
                  read_choice(args, "buttons",
                              {{"ok", Buttons::ok}, {"ok_cancel", Buttons::ok_cancel}, {"yes_no", Buttons::yes_no}},
                              options.buttons)})
    if (!ok) return std::unexpected(ok.error());
  return options;
}

std::string extension_pattern(std::string_view extension) {
  if (extension.starts_with('.')) extension.remove_prefix(1);
  if (extension == "*") return "*";
  std::string pattern = "*.";
  // Each letter becomes a two-case set and other characters are copied: ".mp3" loses its point and
  // gives "*.[mM][pP]3". The unsigned char matters because isalpha and tolower are undefined for
  // most negative values.
  for (unsigned char c : extension) {
    if (std::isalpha(c)) pattern += fmt::format("[{}{}]", char(std::tolower(c)), char(std::toupper(c)));
    else pattern += static_cast<char>(c);
  }
  return pattern;
}

Json open_dialog_answer(const std::vector<std::string>& paths, bool multiple) {
  // Cancelling gives null even when several paths may be chosen, so the page never gets an empty
  // list.
  if (paths.empty()) return nullptr;
  if (multiple) return Json(paths);
  return Json(paths.front());
}

}  // namespace tiru
