import type { DefaultOpenStatus } from '../commands/records';
import { CommandError } from './os_error';

const GROUP_IDS = ['markdown', 'image', 'video', 'pdf'];

// The desktop's defaults as the native side would report them after a switch: enabling makes
// every type of the group ours; disabling hands each back to its previous application.
export function applyDefaultOpen(status: DefaultOpenStatus, group: string, enable: boolean): DefaultOpenStatus {
  if (!GROUP_IDS.includes(group)) throw new CommandError('unknown group');
  if (status.mode === 'none') throw new CommandError('unsupported');
  const next = structuredClone(status);
  for (const ext of next.groups.find((entry) => entry.id === group)?.exts ?? []) {
    if (ext.tiru === enable) continue;
    if (enable) ext.previous ??= ext.current;
    ext.current = enable ? 'Tiru' : ext.previous;
    ext.tiru = enable;
  }
  return next;
}
