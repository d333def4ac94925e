import { defaultOpenStatus } from '../../bridge/commands';
import type { DefaultOpenStatus } from '../../bridge/commands/records';
import { pageStorage, readJson, readText, writeJson, type KeyValueStorage } from '../../storage/local_store';
import { StorageKeys } from '../../storage/storage_keys';
import { openDefaultAppDialog, type DefaultOpenRequest } from './default_open_request';
import { addDrop, groupState, groupsOfDrop, nudgeCandidate, parseDropCounts } from './default_open_rules';

export interface DropCountDeps {
  storage: KeyValueStorage | null;
  status(): Promise<DefaultOpenStatus>;
  request(request: DefaultOpenRequest): void;
}

const pageDeps = (): DropCountDeps => ({ storage: pageStorage(), status: defaultOpenStatus, request: openDefaultAppDialog });

const anyValue = (value: unknown): value is unknown => value !== undefined;

// Counts the groups of one drop of files (not folders); every third drop of a group offers
// to make this program the group's default, unless it already is or the user said never.
export async function countDroppedFiles(paths: readonly string[], deps: DropCountDeps = pageDeps()): Promise<void> {
  const groups = groupsOfDrop(paths);
  if (groups.length === 0) return;
  const counts = addDrop(parseDropCounts(readJson(StorageKeys.defaultOpenDrags, {}, anyValue, deps.storage)), groups);
  writeJson(StorageKeys.defaultOpenDrags, counts, deps.storage);
  if (readText(StorageKeys.defaultOpenNever, deps.storage) === '1') return;
  const group = nudgeCandidate(counts, groups);
  if (!group) return;
  const status = await deps.status().catch(() => null);
  if (!status || status.mode === 'none' || groupState(status, group) === 'on') return;
  deps.request({ reason: 'nudge', group });
}
