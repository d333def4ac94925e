#include "app/system_hand_offs.h"
#include "commands/command_rows.h"
#include "files/app_data.h"
#include "files/atomic_replace.h"
#include "files/markdown_assets.h"
#include "files/moves.h"
#include "files/open_request_inbox.h"
#include "files/plain_file_access.h"
#include "files/safe_write.h"
#include "files/snapshot_store.h"
#include "files/unique_path.h"
#include "files/workspace_listing.h"

namespace tiru {

std::vector<CommandRow> file_command_rows() {
  using enum RunMode;
  using R = ReplyForm;
  return {
      {"read_text_file", {arg::string("path")}, task_pool, R::json, bind_command(read_text_file)},
      {"read_text_file_decoded", {arg::string("path")}, task_pool, R::json, bind_command(read_text_file_decoded)},
      {"write_text_file", {arg::string("path"), arg::string("content")}, main, R::null, bind_command(write_text_file)},
      {"write_binary_file", {arg::string("path"), arg::bytes("data")}, main, R::null, bind_command(write_binary_file)},
      {"read_binary_file", {arg::string("path")}, main, R::json_bytes, bind_command(read_binary_file)},
      {"read_file_bytes", {arg::string("path")}, task_pool, R::raw, bind_command(read_file_bytes)},
      {"write_base64_file", {arg::string("path"), arg::base64("data")}, task_pool, R::null,
       bind_command(write_base64_file)},
      {"copy_file_to", {arg::string("src"), arg::string("dst")}, task_pool, R::null, bind_command(copy_file_to)},
      {"paths_readable", {arg::strings("paths")}, task_pool, R::json, bind_command(paths_readable),
       fallback::empty_array()},
      {"safe_write_text_file",
       {arg::app(), arg::string("path"), arg::string("content"), arg::string("expectedContent")}, task_pool, R::json,
       bind_command(safe_write_text_file)},
      {"safe_write_binary_file", {arg::app(), arg::string("path"), arg::bytes("data"), arg::bytes("expectedData")},
       task_pool, R::json, bind_command(safe_write_binary_file)},
      {"replace_base64_file", {arg::string("path"), arg::base64("data")}, task_pool, R::null,
       bind_command(replace_base64_file)},
      {"list_file_versions", {arg::app(), arg::string("path")}, main, R::json, bind_command(list_file_versions)},
      {"read_file_version", {arg::app(), arg::string("path"), arg::string("versionId")}, main, R::json_bytes,
       bind_command(read_file_version)},
      {"delete_file_version", {arg::app(), arg::string("path"), arg::string("versionId")}, main, R::null,
       bind_command(delete_file_version)},
      {"read_app_data", {arg::string("name")}, main, R::json, bind_command(read_app_data)},
      {"write_app_data", {arg::string("name"), arg::string("content")}, main, R::null, bind_command(write_app_data)},
      {"write_debug_log", {arg::string("content")}, main, R::null, bind_command(write_debug_log)},
      {"list_open_request_files", {}, main, R::json, bind_command(list_open_request_files)},
      {"remove_open_request_file", {arg::string("name")}, main, R::null, bind_command(remove_open_request_file)},
      {"write_open_result_file", {arg::string("name"), arg::string("content")}, main, R::null,
       bind_command(write_open_result_file)},
      {"list_dir", {arg::string("path")}, main, R::json, bind_command(list_dir)},
      {"list_dir_deep", {arg::string("path"), arg::opt_u32("maxDepth"), arg::opt_size("maxFiles")}, task_pool, R::json,
       bind_command(list_dir_deep)},
      {"stat_files", {arg::strings("paths")}, task_pool, R::json, bind_command(stat_files)},
      {"is_directory", {arg::string("path")}, main, R::json, bind_command(is_directory)},
      {"move_into_dir", {arg::string("from"), arg::string("dir")}, main, R::json, bind_command(move_into_dir)},
      {"move_file_back", {arg::string("from"), arg::string("to")}, main, R::null, bind_command(move_file_back)},
      {"rename_file", {arg::string("from"), arg::string("to")}, main, R::null, bind_command(rename_file)},
      {"unique_path_in_dir", {arg::string("dir"), arg::string("name")}, main, R::json,
       bind_command(unique_path_in_dir)},
      {"reveal_in_finder", {arg::string("path")}, main, R::null, bind_command(reveal_in_finder)},
      {"open_external", {arg::string("url")}, main, R::null, bind_command(open_external)},
      {"sandbox_remember_path", {arg::app(), arg::string("path")}, main, R::null,
       bind_command(sandbox_remember_path)},
      {"save_markdown_asset", {arg::string("docPath"), arg::string("name"), arg::base64("data")}, task_pool, R::json,
       bind_command(save_markdown_asset)},
      {"copy_markdown_asset", {arg::string("docPath"), arg::string("source")}, task_pool, R::json,
       bind_command(copy_markdown_asset)},
  };
}

}  // namespace tiru
