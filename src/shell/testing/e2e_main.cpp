// The program as the end-to-end tests run it: the shipped shell plus test-only commands,
// with the system opener replaced by a recorder.
#include "shell/run.h"
#include "shell/testing/e2e_commands.h"

int main(int argc, char** argv) {
  return tiru::run(argc, argv, {tiru::e2e::e2e_command_rows(), tiru::e2e::record_opened_url});
}
