#pragma once
#include <vector>

#include "core/command_binding.h"
#include "core/command_table.h"

namespace tiru {

// Rows of the command table, one function per subsystem.
std::vector<CommandRow> app_command_rows();
std::vector<CommandRow> file_command_rows();
std::vector<CommandRow> doc_command_rows();
std::vector<CommandRow> updater_command_rows();
std::vector<CommandRow> all_command_rows();

// Fixed answers of the commands that never fail in the background.
namespace fallback {
Reply empty_array();
Reply empty_raw();
Reply empty_audio_meta();
Reply no_default_open();
Reply decode_failed();
}  // namespace fallback

}  // namespace tiru
