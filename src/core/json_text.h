#pragma once
// JSON text written straight into one buffer, for replies too large to build as a value tree first.
// Strings handed here are valid UTF-8 already (checked where they were read or made): they are escaped
// exactly as the JSON library escapes them, without another check.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fresh_memory.h"

namespace tiru {

// Counts the bytes that JsonTextWriter would write.
class JsonTextSizer {
 public:
  void string(std::string_view valid_utf8);
  void number(std::uint64_t value);
  void boolean(bool value) { size_ += value ? 4 : 5; }
  // Punctuation and keys that need no escaping.
  void raw(std::string_view text) { size_ += text.size(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// Writes into memory that a JsonTextSizer measured.
class JsonTextWriter {
 public:
  explicit JsonTextWriter(char* at) : at_(at) {}
  void string(std::string_view valid_utf8);
  void number(std::uint64_t value);
  void boolean(bool value) { raw(value ? "true" : "false"); }
  void raw(std::string_view text);
  char* end() const { return at_; }

 private:
  char* at_;
};

// `write(out)` describes the text once; it runs twice, to measure and then to fill one string
// allocated at its final size, its pages faulted in at once.
template <typename Write>
std::string write_json_text(Write write) {
  JsonTextSizer sizer;
  write(sizer);
  const std::size_t size = sizer.size();
  std::string text;
  text.reserve(size);
  prefault_fresh_memory(text.data(), text.capacity());
  // The size is not taken from the callback's argument: this library passes the grown capacity there.
  text.resize_and_overwrite(size, [&](char* data, std::size_t) {
    JsonTextWriter writer(data);
    write(writer);
    return size;
  });
  return text;
}

// One string as a JSON value.
std::string json_string_text(std::string_view valid_utf8);

}  // namespace tiru
