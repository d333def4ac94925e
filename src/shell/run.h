#pragma once
#include "shell/shell.h"

namespace tiru {

// Starts the program and runs it until it ends; answers the process's exit code.
int run(int argc, char** argv, ShellOptions options = {});

}  // namespace tiru
