import { useEffect } from 'react';
import { readAppData, writeAppData } from '../bridge/commands';
import { SIDEBAR_SYNC_MS, SidebarAgentSync } from './sidebar_agent_sync';
import type { ShellServices } from './shell_services';

// Exports the sidebar for the agent and applies its folder operations: every 3 s, at mount and, for the
// operations, whenever the window gains focus.
export function useSidebarAgentSync(services: ShellServices): void {
  useEffect(() => {
    const model = services.sidebarModel;
    const sync = new SidebarAgentSync({
      files: { read: readAppData, write: writeAppData },
      sidebar: () => model.get(),
      takeOver: (organisation) => model.takeOver(organisation),
      now: () => new Date(),
    });
    const tick = () => {
      void sync.exportSidebar();
      void sync.applyFolderOps();
    };
    const onFocus = () => void sync.applyFolderOps();
    tick();
    const timer = setInterval(tick, SIDEBAR_SYNC_MS);
    window.addEventListener('focus', onFocus);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', onFocus);
    };
  }, [services]);
}
