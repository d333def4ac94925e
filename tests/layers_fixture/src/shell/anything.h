#pragma once
// The shell may include every room.
#include "core/json.h"
#include "commands/command_rows.h"
