import { useEffect, type ReactNode } from 'react';

// Escape anywhere in the window closes what is open.
export function useEscapeKey(onClose: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
}

// A box over the dimmed page: Escape or a click on the dimmed area closes it, clicks inside do not.
export function ModalFrame({ label, onClose, className, children }: { label: string; onClose(): void; className: string; children: ReactNode }) {
  useEscapeKey(onClose);
  return (
    <div className="tiru-scrim" onClick={(event) => event.target === event.currentTarget && onClose()}>
      <div className={`tiru-dialog ${className}`} role="dialog" aria-modal="true" aria-label={label}>
        {children}
      </div>
    </div>
  );
}
