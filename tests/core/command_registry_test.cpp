// The registry against the table of commands as the page and the native side agreed it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "commands/command_rows.h"

namespace tiru {
namespace {

// One row of the table in plain words, so that a mismatch prints as readable text instead of enum
// numbers. The test turns each registered row into the same words through mode_name, reply_name
// and kind_name and compares the strings, so a spelling used here has to be one those functions
// return.
struct Expected {
  const char* mode;
  const char* reply;
  // Pairs are separated by a single space, and the string is empty for a command that takes no
  // arguments. Injected values are listed too: "app:app" is the key app with the kind
  // injected_app.
  const char* args;  // "key:kind" in decoding order
};

// Keyed by command name, so the order in which the registry lists its rows plays no part. A new
// command needs an entry here and, depending on its mode, a new count in RunModeSplit. A name
// entered twice would be kept once by the map, and the size check in MatchesTheAgreedTable would
// then fail.
const std::map<std::string, Expected> kTable = {
    {"take_pending_open", {"main", "json", "state:state"}},
    {"quit_ack", {"main", "null", ""}},
    {"set_menu_labels", {"main", "null", "items:state labels:menu_labels"}},
    {"open_agent_window", {"task", "null", "app:app"}},
    {"close_agent_window", {"main", "null", "app:app"}},
    {"host_arch", {"main", "json", ""}},
    {"host_telemetry_platform", {"main", "json", ""}},
    {"is_internal_device", {"main", "json", ""}},
    {"has_native_chrome", {"main", "json", ""}},
    {"set_titlebar_theme", {"main", "null", "window:window dark:boolean"}},
    {"save_dialog_native", {"main", "json", "app:app defaultName:string dir:opt_string"}},
    {"default_open_status", {"pool", "json", "app:app"}},
    {"default_open_apply", {"pool", "json", "app:app group:string enable:boolean"}},
    {"system_proxies", {"pool", "json", "app:app"}},
    {"read_text_file", {"main", "json", "path:string"}},
    {"read_text_file_decoded", {"main", "json", "path:string"}},
    {"write_text_file", {"main", "null", "path:string content:string"}},
    {"write_binary_file", {"main", "null", "path:string data:bytes"}},
    {"read_binary_file", {"main", "json_bytes", "path:string"}},
    {"read_file_bytes", {"pool", "raw", "path:string"}},
    {"write_base64_file", {"pool", "null", "path:string data:string"}},
    {"copy_file_to", {"pool", "null", "src:string dst:string"}},
    {"paths_readable", {"pool", "json", "paths:string_list"}},
    {"safe_write_text_file", {"main", "json", "app:app path:string content:string expectedContent:string"}},
    {"safe_write_binary_file", {"main", "json", "app:app path:string data:bytes expectedData:bytes"}},
    {"replace_base64_file", {"pool", "null", "path:string data:string"}},
    {"list_file_versions", {"main", "json", "app:app path:string"}},
    {"read_file_version", {"main", "json_bytes", "app:app path:string versionId:string"}},
    {"delete_file_version", {"main", "null", "app:app path:string versionId:string"}},
    {"read_app_data", {"main", "json", "name:string"}},
    {"write_app_data", {"main", "null", "name:string content:string"}},
    {"write_debug_log", {"main", "null", "content:string"}},
    {"list_open_request_files", {"main", "json", ""}},
    {"remove_open_request_file", {"main", "null", "name:string"}},
    {"write_open_result_file", {"main", "null", "name:string content:string"}},
    {"list_dir", {"main", "json", "path:string"}},
    {"list_dir_deep", {"main", "json", "path:string maxDepth:opt_u32 maxFiles:opt_size"}},
    {"stat_files", {"main", "json", "paths:string_list"}},
    {"is_directory", {"main", "json", "path:string"}},
    {"move_into_dir", {"main", "json", "from:string dir:string"}},
    {"move_file_back", {"main", "null", "from:string to:string"}},
    {"rename_file", {"main", "null", "from:string to:string"}},
    {"unique_path_in_dir", {"main", "json", "dir:string name:string"}},
    {"reveal_in_finder", {"main", "null", "path:string"}},
    {"open_external", {"main", "null", "url:string"}},
    {"sandbox_remember_path", {"main", "null", "app:app path:string"}},
    {"save_markdown_asset", {"pool", "json", "docPath:string name:string data:string"}},
    {"copy_markdown_asset", {"pool", "json", "docPath:string source:string"}},
    {"read_html_source", {"main", "json", "path:string"}},
    {"read_html_inlined", {"pool", "json", "path:string"}},
    {"file_to_data_uri", {"pool", "json", "path:string"}},
    {"read_office_index", {"pool", "raw", "path:string"}},
    {"read_office_range", {"pool", "raw", "path:string offset:u64 length:size"}},
    {"read_pptx_font_pack", {"main", "json", ""}},
    {"read_heic_preview", {"pool", "raw", "path:string full:opt_boolean"}},
    {"convert_heic", {"pool", "null", "src:string dst:string fmt:string"}},
    {"read_windows_image_preview", {"pool", "raw", "path:string frameIndex:u32 requestId:string"}},
    {"cancel_windows_image_preview", {"main", "null", "requestId:string"}},
    {"save_chat_image", {"pool", "json", "data:string"}},
    {"read_pdf_bytes", {"pool", "raw", "path:string"}},
    {"pdf_source_fingerprint", {"pool", "json", "path:string"}},
    {"binary_source_fingerprint", {"pool", "json", "path:string"}},
    {"read_audio_meta", {"pool", "json", "path:string"}},
    {"read_audio_cover", {"pool", "raw", "path:string"}},
    {"ocr_image", {"pool", "json", "data:string"}},
    {"step_native_available", {"main", "json", ""}},
    {"step_convert", {"pool", "json", "path:string job:u32 onEvent:channel"}},
    {"step_cancel", {"main", "null", "job:u32"}},
    {"step_release", {"main", "null", "path:string"}},
    {"system_memory_bytes", {"main", "json", ""}},
};

// The switches here have no default case, which lets the compiler warn when an enumerator is added
// without a word for it. Note that RunMode::task_pool is spelled "pool" in the table, while
// RunMode::task stays "task".
std::string mode_name(RunMode m) {
  switch (m) {
    case RunMode::main: return "main";
    case RunMode::task: return "task";
    case RunMode::task_pool: return "pool";
  }
  // Reached only by a value outside the enumerators above. No table entry contains "?", so such a
  // row fails its comparison instead of passing unnoticed.
  return "?";
}

std::string reply_name(ReplyForm r) {
  switch (r) {
    case ReplyForm::json: return "json";
    case ReplyForm::null: return "null";
    case ReplyForm::raw: return "raw";
    case ReplyForm::json_bytes: return "json_bytes";
  }
  return "?";
}

// Optional kinds keep their prefix, so turning a required string into an optional one changes the
// text from "string" to "opt_string" and fails the table test. Injected kinds lose theirs:
// injected_window becomes "window".
std::string kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::string: return "string";
    case ArgKind::boolean: return "boolean";
    case ArgKind::u32: return "u32";
    case ArgKind::u64: return "u64";
    case ArgKind::size: return "size";
    case ArgKind::string_list: return "string_list";
    case ArgKind::bytes: return "bytes";
    case ArgKind::opt_string: return "opt_string";
    case ArgKind::opt_boolean: return "opt_boolean";
    case ArgKind::opt_u32: return "opt_u32";
    case ArgKind::opt_size: return "opt_size";
    case ArgKind::menu_labels: return "menu_labels";
    case ArgKind::channel: return "channel";
    case ArgKind::injected_app: return "app";
    case ArgKind::injected_window: return "window";
    case ArgKind::injected_state: return "state";
  }
  return "?";
}

// Compares in both directions: the sizes must agree, and each registered row must be found by
// name. After that the arguments, mode and reply form of a row are checked separately, so one run
// shows all the differences of that row.
TEST(CommandRegistry, MatchesTheAgreedTable) {
  auto rows = all_command_rows();
  // A fatal check: with different row counts the test ends here, before any row is compared.
  ASSERT_EQ(rows.size(), kTable.size());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto it = kTable.find(row.name);
    // Has to be fatal, because the lines below dereference the iterator. It also ends the whole
    // test, so rows after an unknown name are not compared in that run.
    ASSERT_NE(it, kTable.end()) << "not in the agreed table";
    std::string args;
    // Rebuilds the table's spelling. The space goes in only once something has been written, so
    // there is none at the front: read_office_range grows from "path:string" to "path:string
    // offset:u64" to "path:string offset:u64 length:size". Because the strings are compared whole,
    // swapping two arguments fails as well as renaming one.
    for (const auto& spec : row.args) args += (args.empty() ? "" : " ") + spec.key + ":" + kind_name(spec.kind);
    EXPECT_EQ(args, it->second.args);
    EXPECT_EQ(mode_name(row.mode), it->second.mode);
    EXPECT_EQ(reply_name(row.reply), it->second.reply);
  }
}

// Guards the split between the main thread and the background, so that moving a command across has
// to be done on purpose in two places. The numbers follow from the table: 44 + 26 = 70 rows, and
// 26 - 25 = 1 leaves open_agent_window as the one command that runs as a task outside the pool.
TEST(CommandRegistry, RunModeSplit) {
  int main_thread = 0, task = 0, pool = 0;
  for (const auto& row : all_command_rows()) {
    if (row.mode == RunMode::main) ++main_thread;
    // Counts everything off the main thread, so a pool command adds to both task and pool.
    if (row.mode != RunMode::main) ++task;
    if (row.mode == RunMode::task_pool) ++pool;
  }
  EXPECT_EQ(main_thread, 44);
  EXPECT_EQ(task, 26);
  EXPECT_EQ(pool, 25);
}

// Gathers the fallback of every row that has one as a short text and compares the whole map, so a
// fallback added to another command fails just as a missing or changed one does. All eight
// commands named here are pool commands in the table above.
TEST(CommandRegistry, FallbacksOnlyForTheCommandsThatNeverFailInTheBackground) {
  // Three spellings keep the reply kinds apart: an error is "error:" and its text, raw bytes are
  // "raw:" and their count, and a JSON value is its dump. An empty raw reply therefore reads
  // "raw:0" and cannot be mistaken for an empty JSON list, "[]".
  std::map<std::string, std::string> fallbacks;
  for (const auto& row : all_command_rows())
    if (row.fallback)
      fallbacks[row.name] = row.fallback->is_error() ? "error:" + row.fallback->error
                            : row.fallback->kind == Reply::Kind::raw ? "raw:" + std::to_string(row.fallback->bytes.size())
                                                                     : row.fallback->value.dump();
  // JSON is compared as text, so these strings must match the dump exactly: no spaces, and the
  // keys in alphabetical order.
  std::map<std::string, std::string> expected = {
      {"system_proxies", "[]"},
      {"paths_readable", "[]"},
      {"read_audio_meta",
       R"({"album":null,"artist":null,"coverMime":null,"durationSecs":null,"hasCover":false,"title":null})"},
      {"read_audio_cover", "raw:0"},
      {"default_open_status", R"({"groups":[],"mode":"none"})"},
      {"read_heic_preview", "error:decode-failed"},
      {"convert_heic", "error:decode-failed"},
      {"read_windows_image_preview", "error:decode-failed"},
  };
  EXPECT_EQ(fallbacks, expected);
}

}  // namespace
}  // namespace tiru
