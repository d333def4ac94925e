import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { copyFileTo, revealInFinder } from '../bridge/commands';
import { DebugLog } from '../debug/debug_log';
import { baseName, extensionOf, folderOf } from '../documents/paths';
import type { DocumentPlatform } from '../documents/platform';
import { askSavePath } from '../documents/save_path';
import type { Lookup } from '../i18n/translate';
import { copyText } from '../bridge/copy_text';
import { revealLabelKey } from './reveal_label';

export interface MenuPoint {
  x: number;
  y: number;
}

// The menu stays this far from the window's right edge.
const MENU_ROOM = 200;

// Opens the menu at the pointer on a right-click.
export function useContextMenu(): { at: MenuPoint | null; open(event: ReactMouseEvent): void; close(): void } {
  const [at, setAt] = useState<MenuPoint | null>(null);
  const open = useCallback((event: ReactMouseEvent) => {
    event.preventDefault();
    setAt({ x: Math.max(0, Math.min(event.clientX, window.innerWidth - MENU_ROOM)), y: event.clientY });
  }, []);
  const close = useCallback(() => setAt(null), []);
  return { at, open, close };
}

export interface ViewContextMenuProps {
  path: string;
  platform: DocumentPlatform;
  t: Lookup;
  at: MenuPoint;
  onClose(): void;
}

// Save a copy, reveal the file and copy its path; closed by any mouse press or Escape.
export function ViewContextMenu({ path, platform, t, at, onClose }: ViewContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const press = (event: Event) => {
      if (!menu.current?.contains(event.target as Node)) onClose();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('pointerdown', press, true);
    window.addEventListener('keydown', key, true);
    return () => {
      window.removeEventListener('pointerdown', press, true);
      window.removeEventListener('keydown', key, true);
    };
  }, [onClose]);

  const run = (action: () => Promise<void>) => () => {
    onClose();
    void action();
  };
  const saveCopy = async () => {
    try {
      const target = await askSavePath(baseName(path), extensionOf(path), folderOf(path) || null);
      if (!target) return;
      await copyFileTo(path, target);
      DebugLog('viewer: saved copy →', target);
    } catch (error) {
      DebugLog('viewer: save copy FAILED:', String(error));
    }
  };
  const reveal = async () => {
    try {
      await revealInFinder(path);
    } catch (error) {
      DebugLog('viewer: reveal FAILED:', String(error));
    }
  };
  const copyPath = () => copyText(path).catch((error) => DebugLog('viewer: copy path FAILED:', String(error)));

  return (
    <div ref={menu} className="tiru-context-menu" role="menu" style={{ left: at.x, top: at.y }}>
      <button type="button" role="menuitem" onClick={run(saveCopy)}>
        {t('ctxSaveCopy')}
      </button>
      <button type="button" role="menuitem" onClick={run(reveal)}>
        {t(revealLabelKey(platform))}
      </button>
      <button type="button" role="menuitem" onClick={run(copyPath)}>
        {t('ctxCopyPath')}
      </button>
    </div>
  );
}
