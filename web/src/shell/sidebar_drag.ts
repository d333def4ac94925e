import { useCallback, useEffect, useRef, useState } from 'react';

// The pointer must travel this far (across plus down) before a press becomes a drag.
export const DRAG_START_PX = 5;

export type DropTarget =
  | { kind: 'linked'; folderId: string }
  | { kind: 'virtual'; folderId: string }
  // Insert before `before` (null: at the end of the recent list).
  | { kind: 'recent-row'; before: string | null }
  | { kind: 'recent-zone' };

export interface DragGhost {
  x: number;
  y: number;
  name: string;
  count: number;
}

// Where a row was dragged from: rows of the pinned, search and filter sections may only
// land on a linked folder.
export type DragSource = 'recent' | 'folder' | 'restricted';

// The drop target under a point, from the elements' `data-tiru-drop` marks.
export function dropTargetAt(x: number, y: number, source: DragSource): DropTarget | null {
  const element = document.elementFromPoint(x, y)?.closest<HTMLElement>('[data-tiru-drop]');
  if (!element) return null;
  const { tiruDrop: kind, folderId, path } = element.dataset;
  if (kind === 'linked' && folderId) return { kind, folderId };
  if (source === 'restricted') return null;
  if (kind === 'virtual' && folderId) return { kind, folderId };
  if (kind === 'recent-row' && path) {
    const rect = element.getBoundingClientRect();
    if (y < rect.top + rect.height / 2) return { kind, before: path };
    const rows = [...document.querySelectorAll<HTMLElement>('[data-tiru-drop="recent-row"]')];
    return { kind, before: rows[rows.indexOf(element) + 1]?.dataset.path ?? null };
  }
  if (kind === 'recent-zone') return { kind };
  return null;
}

interface Pressed {
  x: number;
  y: number;
  paths: string[];
  name: string;
  source: DragSource;
  dragging: boolean;
}

// Left-button drags of rows; Escape cancels; the click that ends a drag is ignored.
export function useRowDrag(onDrop: (paths: string[], target: DropTarget) => void) {
  const pressed = useRef<Pressed | null>(null);
  const endedDrag = useRef(false);
  const [ghost, setGhost] = useState<DragGhost | null>(null);
  const [dragged, setDragged] = useState<readonly string[]>([]);
  const latestDrop = useRef(onDrop);
  latestDrop.current = onDrop;

  const end = useCallback(() => {
    pressed.current = null;
    setGhost(null);
    setDragged([]);
  }, []);

  useEffect(() => {
    const onMove = (event: PointerEvent) => {
      const press = pressed.current;
      if (!press) return;
      if (!press.dragging && Math.abs(event.clientX - press.x) + Math.abs(event.clientY - press.y) < DRAG_START_PX) return;
      if (!press.dragging) setDragged(press.paths);
      press.dragging = true;
      setGhost({ x: event.clientX, y: event.clientY, name: press.name, count: press.paths.length });
    };
    const onUp = (event: PointerEvent) => {
      const press = pressed.current;
      if (!press) return;
      if (press.dragging) {
        endedDrag.current = true;
        setTimeout(() => (endedDrag.current = false), 0);
        const target = dropTargetAt(event.clientX, event.clientY, press.source);
        if (target) latestDrop.current(press.paths, target);
      }
      end();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && pressed.current) end();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('keydown', onKey);
    };
  }, [end]);

  const press = useCallback((event: React.PointerEvent, paths: string[], name: string, source: DragSource) => {
    if (event.button !== 0) return;
    if ((event.target as HTMLElement).closest('[data-tiru-no-drag], button, input')) return;
    pressed.current = { x: event.clientX, y: event.clientY, paths, name, source, dragging: false };
  }, []);

  return { press, ghost, dragged, endedDrag };
}
