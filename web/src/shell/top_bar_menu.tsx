import type { ReactNode } from 'react';
import { useEscapeKey } from '../settings/modal_frame';

export interface MenuAnchor {
  top: number;
  right: number;
}

// Under its button: 4 px below it, right-aligned with it but at least 8 px from the edge.
export function anchorUnder(button: HTMLElement): MenuAnchor {
  const rect = button.getBoundingClientRect();
  return { top: rect.bottom + 4, right: Math.max(8, window.innerWidth - rect.right) };
}

// A menu over a full-window catcher: a click outside or Escape closes it.
export function TopBarMenu({ anchor, label, onClose, children }: { anchor: MenuAnchor; label: string; onClose(): void; children: ReactNode }) {
  useEscapeKey(onClose);
  return (
    <>
      <div className="tiru-menu-catcher" onClick={onClose} />
      <div className="tiru-menu" role="menu" aria-label={label} style={{ top: anchor.top, right: anchor.right }}>
        {children}
      </div>
    </>
  );
}
