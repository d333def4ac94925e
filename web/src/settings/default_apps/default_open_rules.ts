import type { DefaultOpenStatus, GroupStatus } from '../../bridge/commands/records';
import type { I18nKey } from '../../i18n/dictionary';
import { fillPlaceholders, type Lookup } from '../../i18n/translate';

export type GroupId = GroupStatus['id'];
export type GroupState = 'off' | 'on' | 'partial';

export interface GroupSpec {
  id: GroupId;
  exts: readonly string[];
  name: I18nKey;
}

// In the order the dialog lists them and a drop prefers them.
export const GROUPS: readonly GroupSpec[] = [
  { id: 'markdown', exts: ['md', 'markdown'], name: 'dopMarkdown' },
  { id: 'image', exts: ['png', 'jpg', 'jpeg'], name: 'dopImage' },
  { id: 'video', exts: ['mp4', 'mov'], name: 'dopVideo' },
  { id: 'pdf', exts: ['pdf'], name: 'dopPdf' },
];

// The application that takes a group back when nothing earlier is recorded; elsewhere the
// desktop's own choice.
const FALLBACK_APPS: Readonly<Record<string, Record<GroupId, I18nKey>>> = {
  mac: { markdown: 'dopAppTextEdit', image: 'dopAppPreview', video: 'dopAppQuickTime', pdf: 'dopAppPreview' },
  windows: { markdown: 'dopAppNotepad', image: 'dopAppPhotos', video: 'dopAppMediaPlayer', pdf: 'dopAppEdge' },
};

const HINTS: Readonly<Record<string, I18nKey>> = { mac: 'dopHintMac', windows: 'dopHintWin' };

// The name this program goes by in the system's own dialogs.
export const OWN_APP_NAME = 'Harnic Tiru';

export const groupSpec = (id: GroupId): GroupSpec => GROUPS.find((group) => group.id === id)!;

export const statusGroup = (status: DefaultOpenStatus | null, id: GroupId): GroupStatus | undefined =>
  status?.groups.find((group) => group.id === id);

export function groupState(status: DefaultOpenStatus | null, id: GroupId): GroupState {
  const exts = statusGroup(status, id)?.exts ?? [];
  const ours = exts.filter((ext) => ext.tiru).length;
  if (ours === 0) return 'off';
  return ours === exts.length ? 'on' : 'partial';
}

export const allOn = (status: DefaultOpenStatus): boolean => GROUPS.every((group) => groupState(status, group.id) === 'on');

export const hintKey = (mode: string): I18nKey => HINTS[mode] ?? 'dopHintLinux';

// The application(s) that would take the group back: the recorded ones, else the platform's fallback.
export function previousApp(t: Lookup, status: DefaultOpenStatus, id: GroupId): string {
  const names = [...new Set((statusGroup(status, id)?.exts ?? []).flatMap((ext) => (ext.previous ? [ext.previous] : [])))];
  if (names.length > 0) return names.join(' / ');
  return t(FALLBACK_APPS[status.mode]?.[id] ?? 'dopAppSystem');
}

// The note under a group's row, or null when there is nothing to say.
export function groupNote(t: Lookup, status: DefaultOpenStatus, id: GroupId): string | null {
  const exts = statusGroup(status, id)?.exts ?? [];
  const state = groupState(status, id);
  if (state === 'partial') return fillPlaceholders(t('dopPartial'), { n: exts.filter((ext) => ext.tiru).length, total: exts.length });
  if (state === 'on') return fillPlaceholders(t('dopOnNote'), { app: previousApp(t, status, id) });
  const current = exts.find((ext) => ext.current)?.current;
  return current ? fillPlaceholders(t('dopNowNote'), { app: current }) : null;
}

export interface Switch {
  group: GroupId;
  enable: boolean;
}

// The status line while the system is asked (mac) or its settings are open (windows); none elsewhere.
export function waitText(t: Lookup, status: DefaultOpenStatus, change: Switch): string | null {
  const app = change.enable ? OWN_APP_NAME : previousApp(t, status, change.group);
  const key = {
    mac: change.enable ? 'dopMacWaitOn' : 'dopMacWaitOff',
    windows: change.enable ? 'dopWinGuideOn' : 'dopWinGuideOff',
  }[status.mode] as I18nKey | undefined;
  return key ? fillPlaceholders(t(key), { app }) : null;
}

// The group of a path by its extension (after the last point, any case).
export function groupOfPath(path: string): GroupId | null {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  if (dot < 0) return null;
  const ext = name.slice(dot + 1).toLowerCase();
  return GROUPS.find((group) => group.exts.includes(ext))?.id ?? null;
}

// The groups one drop holds, each once, in the preferred order.
export function groupsOfDrop(paths: readonly string[]): GroupId[] {
  const found = new Set(paths.map(groupOfPath));
  return GROUPS.filter((group) => found.has(group.id)).map((group) => group.id);
}

export type DropCounts = Partial<Record<GroupId, number>>;

// Stored counts as far as they make sense: anything but a count of drops is left out.
export function parseDropCounts(raw: unknown): DropCounts {
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) return {};
  const counts: DropCounts = {};
  for (const { id } of GROUPS) {
    const value = (raw as Record<string, unknown>)[id];
    if (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0) counts[id] = value;
  }
  return counts;
}

export function addDrop(counts: DropCounts, groups: readonly GroupId[]): DropCounts {
  const next = { ...counts };
  for (const id of groups) next[id] = (next[id] ?? 0) + 1;
  return next;
}

// The first group of this drop whose count just reached a multiple of three.
export const nudgeCandidate = (counts: DropCounts, groups: readonly GroupId[]): GroupId | null =>
  groups.find((id) => (counts[id] ?? 0) > 0 && (counts[id] ?? 0) % 3 === 0) ?? null;
