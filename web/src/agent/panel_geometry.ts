// Where the floating chat panel sits and how big it is: stored, clamped into the window, moved by its header
// and resized by two grips.
import { createElement, useCallback, useEffect, useState, type CSSProperties, type PointerEvent, type ReactNode } from 'react';
import { readJson, removeKey, writeJson } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';

export interface Point { x: number; y: number }
export interface Size { width: number; height: number }

export const DEFAULT_SIZE: Size = { width: 340, height: 420 };
export const MIN_SIZE: Size = { width: 300, height: 320 };
const WINDOW_MARGIN = 16;
const HEADER_KEEP = 44;

const finitePair = (a: unknown, b: unknown) => typeof a === 'number' && typeof b === 'number' && Number.isFinite(a) && Number.isFinite(b);
const isPoint = (value: unknown): value is Point =>
  typeof value === 'object' && value !== null && finitePair((value as Point).x, (value as Point).y);
const isSize = (value: unknown): value is Size =>
  typeof value === 'object' && value !== null && finitePair((value as Size).width, (value as Size).height);

export function clampSize(size: Size, view: Size): Size {
  const clamp = (value: number, min: number, max: number) => Math.round(Math.max(min, Math.min(Math.max(min, max), value)));
  return {
    width: clamp(size.width, MIN_SIZE.width, view.width - WINDOW_MARGIN),
    height: clamp(size.height, MIN_SIZE.height, view.height - WINDOW_MARGIN),
  };
}

export function clampPosition(point: Point, size: Size, view: Size): Point {
  return {
    x: Math.round(Math.max(0, Math.min(view.width - size.width, point.x))),
    y: Math.round(Math.max(0, Math.min(view.height - HEADER_KEEP, point.y))),
  };
}

const viewSize = (): Size => ({ width: window.innerWidth, height: window.innerHeight });

export function usePanelGeometry(floating: boolean): {
  style: CSSProperties;
  startDrag(event: PointerEvent<HTMLElement>): void;
  forgetPosition(): void;
  grips: ReactNode;
} {
  const [size, setSize] = useState<Size>(() => clampSize(readJson(StorageKeys.agentPanelSize, DEFAULT_SIZE, isSize), viewSize()));
  const [position, setPosition] = useState<Point | null>(() => {
    const stored = readJson<Point | null>(StorageKeys.agentPanelPosition, null, isPoint);
    return stored ? clampPosition(stored, size, viewSize()) : null;
  });

  useEffect(() => {
    if (!floating) return;
    const onResize = () => {
      setSize((current) => clampSize(current, viewSize()));
      setPosition((current) => (current ? clampPosition(current, size, viewSize()) : current));
    };
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [floating, size]);

  // Follows the pointer until release, then stores what it moved.
  const track = useCallback((event: PointerEvent<HTMLElement>, move: (dx: number, dy: number) => void, done: () => void) => {
    const start = { x: event.clientX, y: event.clientY };
    const onMove = (moved: globalThis.PointerEvent) => move(moved.clientX - start.x, moved.clientY - start.y);
    const onUp = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      done();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
  }, []);

  const origin = (element: HTMLElement): Point => {
    const rect = element.closest('.tiru-agent-panel')!.getBoundingClientRect();
    return { x: rect.left, y: rect.top };
  };

  const startDrag = useCallback(
    (event: PointerEvent<HTMLElement>) => {
      if (!floating || event.button !== 0 || (event.target as Element).closest('button')) return;
      const from = origin(event.currentTarget);
      let last = from;
      track(event, (dx, dy) => setPosition((last = clampPosition({ x: from.x + dx, y: from.y + dy }, size, viewSize()))),
        () => writeJson(StorageKeys.agentPanelPosition, last));
    },
    [floating, size, track],
  );

  const startResize = useCallback(
    (corner: 'nw' | 'se', event: PointerEvent<HTMLElement>) => {
      event.stopPropagation();
      const from = origin(event.currentTarget);
      const fromSize = size;
      let next = { size: fromSize, position: from };
      track(event, (dx, dy) => {
        const grown = clampSize(corner === 'se' ? { width: fromSize.width + dx, height: fromSize.height + dy }
          : { width: fromSize.width - dx, height: fromSize.height - dy }, viewSize());
        // "nw" keeps the bottom-right corner where it was.
        const at = corner === 'se' ? from : { x: from.x + fromSize.width - grown.width, y: from.y + fromSize.height - grown.height };
        next = { size: grown, position: clampPosition(at, grown, viewSize()) };
        setSize(next.size);
        setPosition(next.position);
      }, () => {
        writeJson(StorageKeys.agentPanelSize, next.size);
        writeJson(StorageKeys.agentPanelPosition, next.position);
      });
    },
    [size, track],
  );

  const forgetPosition = useCallback(() => {
    removeKey(StorageKeys.agentPanelPosition);
    setPosition(null);
  }, []);

  const style: CSSProperties = position
    ? { left: position.x, top: position.y, width: size.width, height: size.height }
    : { right: 14, bottom: 58, width: size.width, height: size.height };
  const grips = [
    createElement('span', { key: 'nw', className: 'tiru-agent-grip tiru-agent-grip--nw', 'data-agent-resize': 'nw', onPointerDown: (e: PointerEvent<HTMLElement>) => startResize('nw', e) }),
    createElement('span', { key: 'se', className: 'tiru-agent-grip tiru-agent-grip--se', 'data-agent-resize': 'se', onPointerDown: (e: PointerEvent<HTMLElement>) => startResize('se', e) }),
  ];
  return { style, startDrag, forgetPosition, grips };
}
