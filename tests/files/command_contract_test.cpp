// Runs the shared table of command cases (web/test/contract/cases/*.json) through the
// real command table. The page's fake bridge runs the same table, so the two cannot drift.
// A case whose command still answers "not available yet" is skipped, naming the command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/bridge/call_body.h"
#include "core/json.h"
#include "support/command_harness.h"

namespace tiru {
namespace {

namespace fs = std::filesystem;

// Three parent_path steps climb from tests/files/command_contract_test.cpp to tests/files, tests
// and then the folder holding both tests and web. The path comes from __FILE__, so the case files
// are read from the source tree at run time.
const fs::path kCasesDir = fs::path(__FILE__).parent_path().parent_path().parent_path() / "web/test/contract/cases";

struct ContractCase {
  std::string label;  // file and number, for the test name
  Json spec;
};

// GoogleTest finds this overload by argument lookup. Without it, a failing parameter would be
// printed by some generic form instead of its short label.
void PrintTo(const ContractCase& contract_case, std::ostream* out) { *out << contract_case.label; }

// Each file holds a JSON array of cases. A missing folder or malformed JSON throws here, while
// tests are still being registered, so no case would run.
std::vector<ContractCase> load_cases() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kCasesDir))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the order of the tests the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<ContractCase> cases;
  for (const auto& file : files) {
    std::ifstream in(file);
    Json table = Json::parse(in);
    // Numbers in labels start at 1: the element at index 2 of files.json is labelled files_3.
    for (std::size_t i = 0; i < table.size(); ++i)
      cases.push_back({file.stem().string() + "_" + std::to_string(i + 1), table[i]});
  }
  return cases;
}

// A member of a case object; an absent one iterates as empty.
const Json& member(const Json& object, const char* key) {
  // Static, because the function returns a reference that must outlive the call. For the same
  // reason callers pass a named object, not a temporary.
  static const Json none = Json::object();
  auto it = object.find(key);
  return it == object.end() ? none : *it;
}

// Puts a backslash before each character with a meaning in a pattern, so a.b becomes a\.b and
// matches only itself.
std::string escape_regex(const std::string& text) {
  static const std::string special = R"(.*+?^${}()|[]\/)";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

using Vars = std::map<std::string, std::string>;

// Names in braces become their values; inside a regular expression, escaped.
std::string substitute_text(const std::string& text, const Vars& vars, bool in_regex) {
  // Letters only, so a quantifier such as {2} inside a regular expression is not taken for a name.
  static const std::regex name(R"(\{([A-Za-z]+)\})");
  std::string out;
  // Marks the end of the previous match; the text between it and the next match is copied
  // unchanged.
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it) {
    out.append(last, it->prefix().second);
    auto found = vars.find((*it)[1].str());
    // An unknown name stays as written, braces included, and raises no error.
    if (found == vars.end()) out += it->str();
    else out += in_regex ? escape_regex(found->second) : found->second;
    last = it->suffix().first;
  }
  out.append(last, text.cend());
  return out;
}

// Returns a rewritten copy and leaves the spec untouched, so the same case text can be substituted
// again once more variables are known. Numbers, booleans and null pass through.
Json substitute(const Json& value, const Vars& vars, bool in_regex = false) {
  if (value.is_string()) return substitute_text(value.get<std::string>(), vars, in_regex);
  // Shorthand for long strings: {"$repeat": ["ab", 3]} becomes "ababab". The piece itself is not
  // searched for names in braces.
  if (value.is_object() && value.contains("$repeat")) {
    std::string piece = value["$repeat"][0].get<std::string>(), out;
    for (std::size_t i = 0; i < value["$repeat"][1].get<std::size_t>(); ++i) out += piece;
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(substitute(item, vars, in_regex));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    // Keys are substituted too, because the files and listings tables use paths as keys.
    // Everything below $match is treated as a pattern, so a folder name holding a dot is matched
    // literally there.
    for (const auto& [key, item] : value.items())
      out[substitute_text(key, vars, false)] = substitute(item, vars, in_regex || key == "$match");
    return out;
  }
  return value;
}

// Turns a content spec into bytes. The first of text, hex and bytes that is present wins, and a
// spec with none of them means an empty file or body. The repeat count applies to text only.
Bytes content_bytes(const Json& spec) {
  Bytes out;
  if (spec.contains("text")) {
    std::string text = spec["text"].get<std::string>();
    for (int i = 0; i < spec.value("repeat", 1); ++i) out.insert(out.end(), text.begin(), text.end());
  } else if (spec.contains("hex")) {
    std::string hex = spec["hex"].get<std::string>();
    // Takes two digits at a time: "0aff" gives 10 and 255. The i + 1 bound keeps substr from being
    // asked for half a pair.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  } else if (spec.contains("bytes")) {
    for (const auto& b : spec["bytes"]) out.push_back(b.get<std::uint8_t>());
  }
  return out;
}

// An array of numbers lets mismatch name the index of the first differing byte, and holds bytes
// that are not valid UTF-8.
Json bytes_json(const Bytes& bytes) {
  Json out = Json::array();
  for (auto b : bytes) out.push_back(b);
  return out;
}

// A call's payload as the page's bridge sends it: arguments written {"$content": spec} are bytes that
// travel after the JSON text, so the case goes through the same body decoding as a call from the page.
Payload payload_of(const Json& args) {
  // Works on a copy, so the untouched args can later show whether anything was replaced.
  Json head = args;
  Bytes parts;
  for (auto& [key, value] : head.items()) {
    // Only top-level arguments are looked at; a $content nested deeper stays ordinary JSON.
    if (!value.is_object() || !value.contains("$content")) continue;
    const Bytes bytes = content_bytes(value["$content"]);
    // Records offset and length within the bytes that follow the text. The offset must be read
    // before the insert below: contents of 3 and 5 bytes give [0,3] and then [3,5].
    value = Json{{"$bytes", {parts.size(), bytes.size()}}};
    parts.insert(parts.end(), bytes.begin(), bytes.end());
  }
  // Nothing was replaced, so the call travels as plain JSON without a body to decode.
  if (head == args) return args;
  const std::string text = head.dump();
  Bytes body(text.begin(), text.end());
  // The zero byte ends the JSON text. It cannot occur earlier, since dump writes control
  // characters as escapes.
  body.push_back(0);
  body.insert(body.end(), parts.begin(), parts.end());
  return *call_payload(CallBodyKind::parts, std::move(body));
}

// Where `actual` differs from `expected` (which may hold matchers), or nothing.
std::optional<std::string> mismatch(const Json& expected, const Json& actual, const std::string& at = "$") {
  // Built as a lambda so that both values are dumped only when they really differ.
  auto differs = [&] { return at + ": expected " + expected.dump() + ", got " + actual.dump(); };
  if (expected.is_object()) {
    // The pattern is searched for anywhere in the string, so a case that wants a full match must
    // anchor it with ^ and $. A matcher key decides the outcome alone; other keys beside it are
    // ignored.
    if (expected.contains("$match")) {
      if (actual.is_string() &&
          std::regex_search(actual.get<std::string>(), std::regex(expected["$match"].get<std::string>())))
        return std::nullopt;
      return at + ": " + actual.dump() + " does not match /" + expected["$match"].get<std::string>() + "/";
    }
    if (expected.contains("$type")) {
      const std::string type = expected["$type"].get<std::string>();
      // Only these four type names can match; any other name is reported as a mismatch.
      bool ok = (type == "number" && actual.is_number()) || (type == "string" && actual.is_string()) ||
                (type == "boolean" && actual.is_boolean()) || (type == "object" && actual.is_object());
      return ok ? std::nullopt : std::optional(at + ": " + actual.dump() + " is not a " + type);
    }
    if (expected.contains("$length")) {
      if (actual.is_array() && actual.size() == expected["$length"].get<std::size_t>()) return std::nullopt;
      return at + ": expected " + expected["$length"].dump() + " elements, got " + actual.dump();
    }
    if (!actual.is_object()) return differs();
    // Objects must have exactly the same keys. With {"a":1} expected and {"a":1,"b":2} received,
    // the answer is "$.b: unexpected".
    for (const auto& [key, item] : actual.items())
      if (!expected.contains(key)) return at + "." + key + ": unexpected";
    // Recursion extends the path, so a difference deep inside reads like "$.items[2].name", and
    // the first one found ends the comparison.
    for (const auto& [key, item] : expected.items()) {
      if (!actual.contains(key)) return at + "." + key + ": missing";
      if (auto inner = mismatch(item, actual[key], at + "." + key)) return inner;
    }
    return std::nullopt;
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size()) return differs();
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (auto inner = mismatch(expected[i], actual[i], at + "[" + std::to_string(i) + "]")) return inner;
    return std::nullopt;
  }
  return expected == actual ? std::nullopt : std::optional(differs());
}

std::string describe(const Reply& reply) {
  if (reply.kind == Reply::Kind::error) return "error " + Json(reply.error).dump();
  if (reply.kind == Reply::Kind::raw) return "raw " + bytes_json(reply.bytes).dump();
  return reply.value.dump();
}

// The step says which kind of reply it wants: error is looked for first, then raw, and otherwise
// JSON. The kind is checked before the content, and an error text may itself be a matcher such as
// $match.
std::optional<std::string> step_mismatch(const Json& step, const Reply& reply) {
  if (step.contains("error")) {
    if (reply.kind != Reply::Kind::error) return "expected an error, got " + describe(reply);
    return mismatch(step["error"], reply.error);
  }
  if (step.contains("raw")) {
    if (reply.kind != Reply::Kind::raw) return "expected raw bytes, got " + describe(reply);
    return mismatch(bytes_json(content_bytes(step["raw"])), bytes_json(reply.bytes));
  }
  // A step that names no reply expects JSON null, so a command answering with a value must have
  // that value written in its case.
  if (reply.kind != Reply::Kind::json) return "expected " + step.value("reply", Json()).dump() + ", got " + describe(reply);
  return mismatch(step.value("reply", Json()), reply.value);
}

// A file that cannot be opened yields no bytes rather than an exception.
Bytes read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_given_file(const fs::path& path, const Json& spec) {
  fs::create_directories(path.parent_path());
  Bytes bytes = content_bytes(spec);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The order matters: a mode such as "0444" set before the write could block it, and a write
  // after the time is set would move the time again. The mode is an octal string, so "0644" is
  // 420.
  if (spec.contains("mode")) ::chmod(path.c_str(), std::stoul(spec["mode"].get<std::string>(), nullptr, 8));
  if (spec.contains("mtime")) {
    // The pair is access time and modification time, both in whole seconds.
    timespec times[2] = {{spec["mtime"].get<time_t>(), 0}, {spec["mtime"].get<time_t>(), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
}

// An expected null means the path must not exist; otherwise it is a content spec with an optional
// mode.
std::optional<std::string> entry_mismatch(const fs::path& path, const Json& expected) {
  std::error_code error;
  // symlink_status does not follow a final link, so even a dangling link counts as existing.
  const bool exists = fs::exists(fs::symlink_status(path, error));
  if (expected.is_null()) return exists ? std::optional(path.string() + ": should not exist") : std::nullopt;
  if (!fs::is_regular_file(path, error)) return path.string() + ": expected a file";
  if (auto content = mismatch(bytes_json(content_bytes(expected)), bytes_json(read_all(path))))
    return path.string() + ": content " + *content;
  if (expected.contains("mode")) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    const unsigned want = std::stoul(expected["mode"].get<std::string>(), nullptr, 8);
    // The mask drops the file type bits and keeps permissions, setuid, setgid and sticky: 0100644
    // becomes 0644.
    if ((st.st_mode & 07777) != want) {
      std::ostringstream text;
      text << path.string() << ": mode " << std::oct << (st.st_mode & 07777) << ", expected " << expected["mode"].get<std::string>();
      return text.str();
    }
  }
  return std::nullopt;
}

// Gives each case its own temporary tree and the variables that name its folders, so cases cannot
// see each other's files.
class CommandContract : public ::testing::TestWithParam<ContractCase> {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tiru-contract-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    base_ = pattern;
    vars_ = {{"root", (base_ / "root").string()}, {"support", (base_ / "support").string()},
             {"data", (base_ / "data").string()}};
    // Of the three folders only root is created here, so a case can observe the data folder being
    // made.
    fs::create_directories(vars_["root"]);
    ::setenv("TIRU_HOME", vars_["data"].c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  fs::path base_;
  Vars vars_;
};

// Runs one case in three stages: set up the given files, make the calls in order, then compare the
// disk with what the case expects.
TEST_P(CommandContract, Holds) {
  const Json& spec = GetParam().spec;
  SCOPED_TRACE(spec["name"].get<std::string>());
  testing::CommandHarness h;
  h.app.support_dir = vars_["support"];

  const Json given = substitute(spec.value("given", Json::object()), vars_);
  for (const auto& dir : member(given, "dirs")) fs::create_directories(dir.get<std::string>());
  for (const auto& [path, file] : member(given, "files").items()) write_given_file(path, file);

  const Json& steps = spec["steps"];
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Substituted just before the call, not all at once, so a step can use values captured by
    // earlier steps.
    const Json step = substitute(steps[i], vars_);
    const std::string command = step["call"].get<std::string>();
    auto reply = h.call(command, payload_of(step.value("args", Json::object())));
    ASSERT_TRUE(reply) << "step " << i + 1 << ": no command " << command;
    // Must come before the comparison, or an unfinished command would fail instead of being
    // skipped. The text is compared whole, so any other error still counts.
    if (reply->is_error() && reply->error == "command " + command + " is not available yet")
      GTEST_SKIP() << "command " << command << " is not available yet";
    // Does not stop the test, so later steps and the disk checks are reported as well.
    if (auto wrong = step_mismatch(step, *reply)) ADD_FAILURE() << "step " << i + 1 << " (" << command << "): " << *wrong;
    for (const auto& [name, pointer] : member(step, "capture").items()) {
      if (reply->kind != Reply::Kind::json) continue;
      // The pointer "/id" picks the id member of the reply, and a pointer to nothing throws.
      // Strings are stored bare; other values become JSON text, so 42 is stored as "42".
      const Json& captured = reply->value.at(Json::json_pointer(pointer.get<std::string>()));
      vars_[name] = captured.is_string() ? captured.get<std::string>() : captured.dump();
    }
  }

  // Substituted after the last step, so expected paths and contents may use captured values.
  const Json then = substitute(spec.value("then", Json::object()), vars_);
  for (const auto& [path, expected] : member(then, "files").items())
    if (auto wrong = entry_mismatch(path, expected)) ADD_FAILURE() << *wrong;
  for (const auto& dir : member(then, "dirs"))
    if (!fs::is_directory(dir.get<std::string>())) ADD_FAILURE() << dir.get<std::string>() << ": expected a folder";
  for (const auto& [dir, names] : member(then, "listings").items()) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) found.push_back(entry.path().filename().string());
    // The listing is compared as an ordered array, so the names in a case must be written in
    // sorted order.
    std::sort(found.begin(), found.end());
    if (auto wrong = mismatch(names, Json(found))) ADD_FAILURE() << "listing of " << dir << ": " << *wrong;
  }
}

// GoogleTest wants unique names made of letters, digits and underscores. The label keeps them
// apart even when two cases share a name: files_3 with "reads a file" gives files_3_reads_a_file.
std::string test_name(const ::testing::TestParamInfo<ContractCase>& info) {
  std::string name = info.param.label + "_" + info.param.spec["name"].get<std::string>();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandContract, ::testing::ValuesIn(load_cases()), test_name);

}  // namespace
}  // namespace tiru
