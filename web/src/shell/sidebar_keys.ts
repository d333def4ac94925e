import { useEffect, useRef } from 'react';

// While an arrow key repeats, the row reached opens this long after the last step.
export const KEY_OPEN_DEBOUNCE_MS = 180;

const ROW = '[data-tiru-nav-row]';

function typingInField(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  return !!element && (element.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(element.tagName));
}

// Arrow keys move through the panel's rows once the last pointer press landed on one of
// them; a press elsewhere, or focus moving into an embedded frame, ends this.
export function useRowKeys(panel: React.RefObject<HTMLElement | null>, activePath: string | null, open: (row: HTMLElement) => void): void {
  const latest = useRef({ activePath, open });
  latest.current = { activePath, open };
  useEffect(() => {
    let armed = false;
    let current: HTMLElement | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const cancelOpen = () => {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    };
    const onPointerDown = (event: PointerEvent) => {
      const row = (event.target as HTMLElement | null)?.closest?.(ROW) as HTMLElement | null;
      armed = !!row && !!panel.current?.contains(row);
      current = armed ? row : null;
    };
    const onBlur = () => {
      if (document.activeElement?.tagName === 'IFRAME') armed = false;
    };
    const onKey = (event: KeyboardEvent) => {
      if (!armed || (event.key !== 'ArrowDown' && event.key !== 'ArrowUp')) return;
      if (event.metaKey || event.ctrlKey || event.altKey || event.shiftKey || typingInField(event.target)) return;
      const rows = [...(panel.current?.querySelectorAll<HTMLElement>(ROW) ?? [])];
      if (rows.length === 0) return;
      event.preventDefault();
      const from = current && rows.includes(current) ? current : rows.find((row) => row.dataset.path === latest.current.activePath) ?? null;
      const at = from ? rows.indexOf(from) : -1;
      const next = at < 0 ? (event.key === 'ArrowDown' ? rows[0]! : rows.at(-1)!) : rows[Math.max(0, Math.min(rows.length - 1, at + (event.key === 'ArrowDown' ? 1 : -1)))]!;
      if (next === from) return;
      for (const row of rows) row.removeAttribute('data-tiru-nav-current');
      next.setAttribute('data-tiru-nav-current', '');
      next.scrollIntoView?.({ block: 'nearest' });
      current = next;
      cancelOpen();
      if (!event.repeat) return latest.current.open(next);
      timer = setTimeout(() => {
        timer = null;
        latest.current.open(next);
      }, KEY_OPEN_DEBOUNCE_MS);
    };
    window.addEventListener('pointerdown', onPointerDown, true);
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', onBlur);
    return () => {
      cancelOpen();
      window.removeEventListener('pointerdown', onPointerDown, true);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', onBlur);
    };
  }, [panel]);
}
