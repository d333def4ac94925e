// Prints the live command table as the page's checked-in manifest holds it
// (web/test/contract/command_manifest.json).
#include <iostream>

#include "commands/command_rows.h"
#include "core/command_manifest.h"

int main() {
  std::cout << tiru::command_manifest(tiru::all_command_rows()).dump(2) << '\n';
  return 0;
}
