import { errorText } from '../bridge/command_error';
import { baseName, displayName, folderOf, joinPath } from '../documents/paths';
import type { I18nKey } from '../i18n/dictionary';
import { fillPlaceholders, type Lookup } from '../i18n/translate';

export const UNDO_MS = 8000;

export interface MoveNotice {
  text: string;
  undo: boolean;
}

export interface FileMoveDeps {
  renameFile(from: string, to: string): Promise<unknown>;
  moveIntoDir(from: string, dir: string): Promise<string>;
  moveFileBack(from: string, to: string): Promise<unknown>;
  // Everything the page keeps about a file goes to its new path.
  follow(from: string, to: string): Promise<void>;
  refreshListings(): void;
  showNotice(notice: MoveNotice | null): void;
  showMessage(text: string): void;
  t: Lookup;
}

// The text after the last "." that is not the first character, with the ".".
function extensionWithDot(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot) : '';
}

// The name a rename asks for, or the reason it is refused.
export function renameTarget(path: string, typed: string): { to: string | null } | { error: I18nKey } {
  const name = typed.trim().normalize('NFC');
  if (name === '') return { error: 'renameEmpty' };
  if (/[/\\:]/.test(name)) return { error: 'renameBadChar' };
  if (name === '.' || name === '..') return { error: 'renameDots' };
  const oldName = baseName(path);
  const full = name.includes('.') ? name : name + extensionWithDot(oldName);
  return { to: full === oldName ? null : joinPath(folderOf(path), full) };
}

const mentions = (error: unknown, code: string) => errorText(error).includes(code);

// Renames in place and moves into folders on disk; the last move can be undone for 8 s.
export class FileMover {
  private lastMove: { pairs: Array<{ from: string; to: string }>; timer: ReturnType<typeof setTimeout> } | null = null;

  constructor(private readonly deps: FileMoveDeps) {}

  get undoOffered(): boolean {
    return this.lastMove !== null;
  }

  // Answers the error text to show under the row, or null.
  async rename(path: string, typed: string): Promise<string | null> {
    const { t } = this.deps;
    const target = renameTarget(path, typed);
    if ('error' in target) return t(target.error);
    if (target.to === null) return null;
    try {
      await this.deps.renameFile(path, target.to);
    } catch (error) {
      return mentions(error, 'EXISTS') ? t('renameExists') : `${t('renameFailed')}: ${errorText(error)}`;
    }
    await this.deps.follow(path, target.to);
    this.deps.refreshListings();
    return null;
  }

  async moveInto(paths: readonly string[], dir: string): Promise<void> {
    const { t } = this.deps;
    const pairs: Array<{ from: string; to: string }> = [];
    const failures: string[] = [];
    for (const from of paths) {
      try {
        const to = await this.deps.moveIntoDir(from, dir);
        if (to === from) continue;
        pairs.push({ from, to });
        await this.deps.follow(from, to);
      } catch (error) {
        failures.push(`${displayName(from)}：${errorText(error)}`);
      }
    }
    this.deps.refreshListings();
    if (pairs.length > 0) {
      this.forgetMove();
      const text = pairs.length === 1 ? fillPlaceholders(t('movedTo'), { dir: baseName(dir) }) : fillPlaceholders(t('movedToN'), { n: pairs.length, dir: baseName(dir) });
      this.lastMove = { pairs, timer: setTimeout(() => this.forgetMove(), UNDO_MS) };
      this.deps.showNotice({ text, undo: true });
    }
    if (failures.length > 0) this.deps.showMessage(`${t('moveFailed')}\n${failures.join('\n')}`);
  }

  async undo(): Promise<void> {
    const move = this.lastMove;
    if (!move) return;
    this.forgetMove();
    const failures: string[] = [];
    for (const { from, to } of move.pairs) {
      try {
        await this.deps.moveFileBack(to, from);
        await this.deps.follow(to, from);
      } catch (error) {
        failures.push(`${displayName(from)}：${mentions(error, 'EXISTS') ? this.deps.t('moveUndoExists') : errorText(error)}`);
      }
    }
    this.deps.refreshListings();
    if (failures.length > 0) this.deps.showMessage(`${this.deps.t('moveUndoFailed')}\n${failures.join('\n')}`);
  }

  dispose(): void {
    if (this.lastMove) clearTimeout(this.lastMove.timer);
    this.lastMove = null;
  }

  private forgetMove(): void {
    if (!this.lastMove) return;
    clearTimeout(this.lastMove.timer);
    this.lastMove = null;
    this.deps.showNotice(null);
  }
}
