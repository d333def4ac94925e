/*
 * Joins the subsystems' rows into one table, application rows first, and builds the fixed replies
 * that single rows attach with falls_back_to.
 */
#include "commands/command_rows.h"

namespace tiru {

std::vector<CommandRow> all_command_rows() {
  std::vector<CommandRow> rows = app_command_rows();
  // The elements of a braced list are const, so `part` is taken by value: its rows can then be
  // moved out, where a const reference would turn each move into a copy.
  for (auto part : {file_command_rows(), doc_command_rows(), updater_command_rows()})
    for (auto& row : part) rows.push_back(std::move(row));
  return rows;
}

namespace fallback {
Reply empty_array() { return Reply::of_json(Json::array()); }
Reply empty_raw() { return Reply::of_raw({}); }
Reply empty_audio_meta() {
  return Reply::of_json(Json{{"title", nullptr}, {"artist", nullptr}, {"album", nullptr},
                             {"durationSecs", nullptr}, {"hasCover", false}, {"coverMime", nullptr}});
}
Reply no_default_open() { return Reply::of_json(Json{{"mode", "none"}, {"groups", Json::array()}}); }
Reply decode_failed() { return Reply::of_error(CommandError::of_command("decode-failed")); }
}  // namespace fallback

}  // namespace tiru
