/*
 * Gives execv a null-terminated array of pointers borrowed from the argument strings; the line
 * after the call is reached only on failure, with the reason in errno.
 */
#include "shell/restart.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "core/sys_error.h"

namespace tiru {

void restart_program(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  std::cerr << "[tiru] the program could not start again: " << system_error_text(errno) << '\n';
}

}  // namespace tiru
