import { useEffect, useState, type MouseEvent } from 'react';
import { clipboard } from '../bridge/plugins';
import { currentWindow } from '../bridge/window';
import type { Lookup } from '../i18n/translate';
import type { I18nKey } from '../i18n/dictionary';

type EditCommand = 'undo' | 'redo' | 'cut' | 'copy' | 'paste' | 'selectAll';

// The keys that stand in for an editing command the document refuses.
const FALLBACK_KEYS: Record<EditCommand, Array<{ key: string; shiftKey?: boolean }>> = {
  undo: [{ key: 'z' }],
  redo: [{ key: 'z', shiftKey: true }, { key: 'y' }],
  cut: [{ key: 'x' }],
  copy: [{ key: 'c' }],
  paste: [{ key: 'v' }],
  selectAll: [{ key: 'a' }],
};

const EDIT_BUTTONS: Array<{ command: EditCommand; label: I18nKey }> = [
  { command: 'undo', label: 'edUndo' },
  { command: 'redo', label: 'edRedo' },
  { command: 'cut', label: 'edCut' },
  { command: 'copy', label: 'edCopy' },
  { command: 'paste', label: 'edPaste' },
  { command: 'selectAll', label: 'edSelectAll' },
];

function sendKeys(command: EditCommand): void {
  const target = document.activeElement ?? document.body;
  for (const { key, shiftKey = false } of FALLBACK_KEYS[command]) {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, ctrlKey: true, shiftKey, bubbles: true, cancelable: true }));
  }
}

async function runEditCommand(command: EditCommand): Promise<void> {
  if (command === 'paste') {
    const text = await clipboard.readText().catch(() => null);
    if (text !== null && document.execCommand('insertText', false, text)) return;
  } else if (document.execCommand(command)) {
    return;
  }
  sendKeys(command);
}

// The window's own title bar, for builds without a native menu and window frame.
export function PageTitleBar({ t }: { t: Lookup }) {
  const [hovered, setHovered] = useState(false);
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    const readMaximized = () => {
      currentWindow.isMaximized().then(setMaximized, () => undefined);
    };
    readMaximized();
    window.addEventListener('resize', readMaximized);
    return () => window.removeEventListener('resize', readMaximized);
  }, []);

  const onMouseDown = (event: MouseEvent) => {
    if (event.button === 0 && event.target === event.currentTarget) currentWindow.startDragging().catch(() => undefined);
  };
  // Buttons keep the focus where it was, so the command reaches the document.
  const keepFocus = (event: MouseEvent) => event.preventDefault();

  return (
    <div
      className="tiru-titlebar"
      data-tiru-titlebar=""
      onMouseDown={onMouseDown}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <span className="tiru-titlebar-name">Tiru</span>
      {hovered &&
        EDIT_BUTTONS.map(({ command, label }) => (
          <button key={command} type="button" onMouseDown={keepFocus} onClick={() => void runEditCommand(command)}>
            {t(label)}
          </button>
        ))}
      <span className="tiru-titlebar-space" onMouseDown={onMouseDown} />
      <button type="button" aria-label={t('winMinimize')} title={t('winMinimize')} onClick={() => currentWindow.minimize().catch(() => undefined)}>
        –
      </button>
      <button
        type="button"
        aria-label={maximized ? t('winRestore') : t('winMaximize')}
        title={maximized ? t('winRestore') : t('winMaximize')}
        onClick={() => currentWindow.toggleMaximize().catch(() => undefined)}
      >
        {maximized ? '❐' : '□'}
      </button>
      <button type="button" aria-label={t('winClose')} title={t('winClose')} onClick={() => currentWindow.close().catch(() => undefined)}>
        ✕
      </button>
    </div>
  );
}
