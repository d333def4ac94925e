/*
 * Binds the commands that read, write, list, move and version files, along with app data, open
 * requests and hand-offs to the system. Each row pairs the page's argument keys with a function
 * from the file layer or the desktop layer. The functions that need the running application, such
 * as the safe writes and the version commands, get it through arg::app, which the page does not
 * send. paths_readable is the one row here with a fallback, an empty array.
 */
#include "app/desktop/system_hand_offs.h"
#include "commands/command_rows.h"
#include "files/app_data.h"
#include "files/atomic_replace.h"
#include "files/markdown_assets.h"
#include "files/moves.h"
#include "files/open_request_inbox.h"
#include "files/plain_file_access.h"
#include "files/safe_write.h"
#include "files/save_target.h"
#include "files/snapshot_store.h"
#include "files/unique_path.h"
#include "files/workspace_listing.h"

namespace tiru {

std::vector<CommandRow> file_command_rows() {
  using enum RunMode;
  // The order of the specs is the order of the parameters, and the compiler cannot tell two
  // strings apart: swapping "src" and "dst" in copy_file_to, or "from" and "to" in rename_file,
  // would still build and reverse the operation's meaning. Binary content comes in two forms.
  // arg::bytes delivers decoded bytes, as for write_binary_file, while arg::base64 delivers text
  // that the function decodes itself, as for write_base64_file. The safe writes also require the
  // expected content, so a call without that key is refused; an empty string or empty array still
  // counts as a value. Only list_dir_deep has optional arguments, and its function sees a missing
  // limit as no value, not as zero.
  return {
      command("read_text_file", task_pool, read_text_file, arg::string("path")),
      command("read_text_file_decoded", task_pool, read_text_file_decoded, arg::string("path")),
      command("write_text_file", main, write_text_file, arg::string("path"), arg::string("content")),
      command("write_binary_file", main, write_binary_file, arg::string("path"), arg::bytes("data")),
      command("read_binary_file", main, read_binary_file, arg::string("path")),
      command("read_file_bytes", task_pool, read_file_bytes, arg::string("path")),
      command("write_base64_file", task_pool, write_base64_file, arg::string("path"), arg::base64("data")),
      command("copy_file_to", task_pool, copy_file_to, arg::string("src"), arg::string("dst")),
      command("paths_readable", task_pool, paths_readable, arg::strings("paths"))
          .falls_back_to(fallback::empty_array()),
      command("safe_write_text_file", task_pool, safe_write_text_file, arg::app(), arg::string("path"),
              arg::string("content"), arg::string("expectedContent")),
      command("safe_write_binary_file", task_pool, safe_write_binary_file, arg::app(), arg::string("path"),
              arg::bytes("data"), arg::bytes("expectedData")),
      command("replace_base64_file", task_pool, replace_base64_file, arg::string("path"), arg::base64("data")),
      command("list_file_versions", main, list_file_versions, arg::app(), arg::string("path")),
      command("read_file_version", main, read_file_version, arg::app(), arg::string("path"), arg::string("versionId")),
      command("delete_file_version", main, delete_file_version, arg::app(), arg::string("path"),
              arg::string("versionId")),
      command("read_app_data", main, read_app_data, arg::string("name")),
      command("write_app_data", main, write_app_data, arg::string("name"), arg::string("content")),
      command("write_debug_log", main, write_debug_log, arg::string("content")),
      command("app_data_dir", main, app_data_dir),
      command("list_open_request_files", main, list_open_request_files),
      command("remove_open_request_file", main, remove_open_request_file, arg::string("name")),
      command("write_open_result_file", main, write_open_result_file, arg::string("name"), arg::string("content")),
      command("list_dir", main, list_dir, arg::string("path")),
      command("list_dir_deep", task_pool, list_dir_deep, arg::string("path"), arg::opt_u32("maxDepth"),
              arg::opt_size("maxFiles")),
      command("stat_files", task_pool, stat_files, arg::strings("paths")),
      command("is_directory", main, is_directory, arg::string("path")),
      command("move_into_dir", main, move_into_dir, arg::string("from"), arg::string("dir")),
      command("move_file_back", main, move_file_back, arg::string("from"), arg::string("to")),
      command("rename_file", main, rename_file, arg::string("from"), arg::string("to")),
      command("unique_path_in_dir", main, unique_path_in_dir, arg::string("dir"), arg::string("name")),
      command("reveal_in_finder", main, reveal_in_finder, arg::string("path")),
      command("open_external", main, open_external, arg::string("url")),
      command("sandbox_remember_path", main, sandbox_remember_path, arg::app(), arg::string("path")),
      command("save_markdown_asset", task_pool, save_markdown_asset, arg::string("docPath"), arg::string("name"),
              arg::base64("data")),
      command("copy_markdown_asset", task_pool, copy_markdown_asset, arg::string("docPath"), arg::string("source")),
      command("inspect_save_target", task_pool, inspect_save_target, arg::string("path")),
  };
}

}  // namespace tiru
