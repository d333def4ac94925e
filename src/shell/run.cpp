#include "shell/run.h"

#include "app/desktop/pending_open.h"

namespace tiru {

int run(int argc, char** argv, ShellOptions options) {
  // Reading cloud placeholders on demand is a per-process policy elsewhere; Linux has none.
  Shell shell(std::move(options));  // the application, its schemes, plugins and command table
  shell.states().manage(std::make_shared<PendingOpen>());
  shell.attach_context(build_app_context_on_own_thread());
  return shell.run(argc, argv);
}

}  // namespace tiru
