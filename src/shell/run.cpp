#include "shell/run.h"

#include "app/desktop/pending_open.h"
#include "app/updater/updater_commands.h"
#include "core/sys.h"

namespace tiru {
namespace {

// Where this copy lies decides whether it updates itself and what a restart starts.
void start_updater(Shell& shell) {
  std::string executable;
  if (sys().realpath("/proc/self/exe", executable) != 0) executable.clear();
  auto installation = updater::find_installation(executable);
  shell.set_restart_program(updater::program_to_restart(installation));
  std::string folder = executable.substr(0, executable.find_last_of('/'));
  updater::tidy_bundle(installation, folder.substr(folder.find_last_of('/') + 1));
  shell.states().manage(std::make_shared<updater::UpdaterState>(
      updater::updater_settings(shell.plugin_settings("updater"), shell.app_version(), std::move(installation))));
}

}  // namespace

int run(int argc, char** argv, ShellOptions options) {
  // Reading cloud placeholders on demand is a per-process policy elsewhere; Linux has none.
  Shell shell(std::move(options));  // the application, its schemes, plugins and command table
  shell.states().manage(std::make_shared<PendingOpen>());
  shell.attach_context(build_app_context_on_own_thread());
  start_updater(shell);
  return shell.run(argc, argv);
}

}  // namespace tiru
