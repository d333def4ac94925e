import { useEffect, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { fileToDataUri } from '../../bridge/commands';
import { dialog } from '../../bridge/plugins';
import { DebugLog } from '../../debug/debug_log';
import type { Lookup } from '../../i18n/translate';

export const MIN_IMAGE_WIDTH = 40;
const PICTURE_EXTENSIONS = ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp'];

// The width a drag of the corner handle gives: never below 40 px.
export function draggedWidth(startWidth: number, movedX: number): number {
  return Math.max(MIN_IMAGE_WIDTH, Math.round(startWidth + movedX));
}

export interface ImageToolsProps {
  frame: HTMLIFrameElement;
  image: HTMLImageElement;
  t: Lookup;
  onChange(): void;
  // The selection ends.
  onDone(): void;
}

// The picture's own size again; a style left empty goes too.
function resetSize(image: HTMLImageElement): void {
  image.style.removeProperty('width');
  image.style.removeProperty('height');
  if (image.getAttribute('style')?.trim() === '') image.removeAttribute('style');
}

interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

function boxOf(frame: HTMLIFrameElement, image: HTMLImageElement): Box {
  const outer = frame.getBoundingClientRect();
  const inner = image.getBoundingClientRect();
  return { top: outer.top + inner.top, left: outer.left + inner.left, width: inner.width, height: inner.height };
}

// Outline, corner handle and bar (replace, fit, reset) for the image selected in an editable frame.
export function ImageTools({ frame, image, t, onChange, onDone }: ImageToolsProps) {
  const [box, setBox] = useState(() => boxOf(frame, image));
  const [dragging, setDragging] = useState<{ startX: number; startWidth: number } | null>(null);
  const follow = () => setBox(boxOf(frame, image));

  useEffect(() => {
    if (!dragging) return;
    const move = (event: MouseEvent) => {
      image.style.width = `${draggedWidth(dragging.startWidth, event.clientX - dragging.startX)}px`;
      image.style.height = 'auto';
      follow();
    };
    const up = () => {
      setDragging(null);
      onChange();
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
    return () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
  }, [dragging]);

  const act = (run: () => void) => (event: ReactMouseEvent) => {
    event.preventDefault();
    run();
    onChange();
    onDone();
  };
  const replace = async () => {
    const chosen = await dialog.open({ filters: [{ name: t('imgFilterName'), extensions: PICTURE_EXTENSIONS }] }).catch(() => null);
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (!path) return;
    try {
      image.src = await fileToDataUri(path);
      onChange();
      follow();
    } catch (error) {
      DebugLog('html image replace failed:', path, error);
    }
  };

  return (
    <>
      <div className="tiru-image-outline" style={{ top: box.top, left: box.left, width: box.width, height: box.height }} />
      <div
        className="tiru-image-handle"
        style={{ top: box.top + box.height - 7, left: box.left + box.width - 7 }}
        onMouseDown={(event) => {
          event.preventDefault();
          setDragging({ startX: event.clientX, startWidth: image.getBoundingClientRect().width });
        }}
      />
      <div className="tiru-image-bar" style={{ top: Math.max(2, box.top - 36), left: box.left }}>
        <button type="button" onMouseDown={(event) => (event.preventDefault(), void replace())}>
          {t('imgReplace')}
        </button>
        <button type="button" onMouseDown={act(() => Object.assign(image.style, { width: '100%', height: 'auto' }))}>
          {t('imgFit')}
        </button>
        <button type="button" onMouseDown={act(() => resetSize(image))}>
          {t('imgReset')}
        </button>
      </div>
      {dragging && <div className="tiru-image-drag-layer" />}
    </>
  );
}
