import { useCallback, useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import { fillPlaceholders, type Lookup } from '../../i18n/translate';
import { paintedSize, paintMetrics, paintPercent, PICTURE_MARGIN, type DisplayMode, type Size } from './painted_size';
import { needsVisiblePart, visiblePart } from './visible_part';
import { addWheel, initialWheelSum, wheelPixels } from './wheel_zoom';

// A drag shorter than this is still a click.
const CLICK_SLOP = 4;
const NATURAL_SIZE_FRAMES = 180;
const ZOOM_STEP = 0.1;

export interface ZoomablePictureProps {
  // The picture's URL (an in-memory URL of its bytes).
  src: string;
  // The density the file states, or null.
  dpi: number | null;
  zoom: number;
  maxZoom: number;
  onZoomBy?(delta: number): void;
  onZoomReset?(): void;
  t: Lookup;
  // The picture has a natural size (each new `src`).
  onShown?(size: Size): void;
  onFailed?(): void;
  // A click on the picture (not after a drag), as fractions 0 to 1 of its size.
  onPictureClick?(point: { x: number; y: number }): void;
  // Drawn over the picture, in its painted box.
  overlay?: ReactNode;
  cursor?: string;
}

interface Anchor {
  // The picture point under the pointer, as fractions of the painted size.
  fx: number;
  fy: number;
  // The pointer inside the container.
  px: number;
  py: number;
}

// Where the painted picture sits in the scrolled stage: centred while it fits, else at the margin.
function placement(painted: Size, container: Size) {
  const stageWidth = Math.max(container.width, painted.width + 2 * PICTURE_MARGIN);
  const stageHeight = Math.max(container.height, painted.height + 2 * PICTURE_MARGIN);
  return {
    stage: { width: stageWidth, height: stageHeight },
    left: painted.width + 2 * PICTURE_MARGIN <= container.width ? (container.width - painted.width) / 2 : PICTURE_MARGIN,
    top: painted.height + 2 * PICTURE_MARGIN <= container.height ? (container.height - painted.height) / 2 : PICTURE_MARGIN,
  };
}

// One picture fitted or at its own pixels, zoomed by the wheel around the pointer, panned by
// dragging; beyond 8,192 device pixels only the visible part is drawn, on a canvas.
export function ZoomablePicture(props: ZoomablePictureProps) {
  const { src, dpi, zoom, maxZoom, onZoomBy, onZoomReset, t, onShown, onFailed, onPictureClick, overlay, cursor } = props;
  const box = useRef<HTMLDivElement>(null);
  const image = useRef<HTMLImageElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [mode, setMode] = useState<DisplayMode>('fit');
  const [natural, setNatural] = useState<Size | null>(null);
  const [container, setContainer] = useState<Size>({ width: 0, height: 0 });
  const [dragging, setDragging] = useState(false);
  const devicePixelRatio = window.devicePixelRatio || 1;

  // The latest values for the listeners that live across renders.
  const latest = useRef({ zoom, maxZoom, onZoomBy });
  latest.current = { zoom, maxZoom, onZoomBy };
  const wheelSum = useRef(initialWheelSum());
  const anchor = useRef<Anchor | null>(null);

  useLayoutEffect(() => {
    const node = box.current!;
    const measure = () => setContainer({ width: node.clientWidth, height: node.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(node);
    return () => observer.disconnect();
  }, []);

  // Waits for the natural size: on load, and on each frame for at most 180 frames.
  useEffect(() => {
    setNatural(null);
    const node = image.current!;
    let frames = 0;
    let frame = 0;
    const check = () => {
      if (node.naturalWidth > 0 && node.naturalHeight > 0) {
        const size = { width: node.naturalWidth, height: node.naturalHeight };
        setNatural(size);
        onShown?.(size);
        return true;
      }
      return false;
    };
    const poll = () => {
      if (check() || ++frames >= NATURAL_SIZE_FRAMES) return;
      frame = requestAnimationFrame(poll);
    };
    const loaded = () => {
      cancelAnimationFrame(frame);
      if (!check()) onFailed?.();
    };
    const failed = () => {
      cancelAnimationFrame(frame);
      onFailed?.();
    };
    node.addEventListener('load', loaded);
    node.addEventListener('error', failed);
    frame = requestAnimationFrame(poll);
    return () => {
      cancelAnimationFrame(frame);
      node.removeEventListener('load', loaded);
      node.removeEventListener('error', failed);
    };
    // Callbacks are read when the picture answers; only a new picture restarts the wait.
  }, [src]);

  const painted = natural ? paintedSize({ mode, source: natural, container, dpi, devicePixelRatio, zoom }) : null;
  const place = painted ? placement(painted, container) : null;
  const partOnly = painted !== null && needsVisiblePart(painted, devicePixelRatio);

  // After a wheel step the same picture point goes back under the pointer.
  useLayoutEffect(() => {
    const node = box.current;
    const held = anchor.current;
    if (!node || !held || !painted || !place) return;
    anchor.current = null;
    node.scrollLeft = place.left + held.fx * painted.width - held.px;
    node.scrollTop = place.top + held.fy * painted.height - held.py;
  }, [painted?.width, painted?.height]);

  const drawVisiblePart = useCallback(() => {
    const node = box.current;
    const target = canvas.current;
    const picture = image.current;
    if (!node || !target || !picture || !painted || !place || !natural) return;
    const part = visiblePart({
      painted,
      source: natural,
      viewport: { x: node.scrollLeft - place.left, y: node.scrollTop - place.top, width: node.clientWidth, height: node.clientHeight },
      devicePixelRatio,
    });
    if (!part) {
      target.style.display = 'none';
      return;
    }
    target.style.display = 'block';
    target.style.left = `${part.target.x}px`;
    target.style.top = `${part.target.y}px`;
    target.style.width = `${part.target.width}px`;
    target.style.height = `${part.target.height}px`;
    if (target.width !== part.canvas.width) target.width = part.canvas.width;
    if (target.height !== part.canvas.height) target.height = part.canvas.height;
    const context = target.getContext('2d');
    if (!context) return;
    context.imageSmoothingEnabled = part.smoothing;
    context.imageSmoothingQuality = 'high';
    context.clearRect(0, 0, target.width, target.height);
    const { source } = part;
    context.drawImage(picture, source.x, source.y, source.width, source.height, 0, 0, target.width, target.height);
  }, [painted?.width, painted?.height, place?.left, place?.top, natural, devicePixelRatio]);

  // The visible part follows every scroll and resize, at most once per frame.
  useEffect(() => {
    if (!partOnly) return;
    const node = box.current!;
    let frame = 0;
    const schedule = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        drawVisiblePart();
      });
    };
    schedule();
    node.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      cancelAnimationFrame(frame);
      node.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
    };
  }, [partOnly, drawVisiblePart, container.width, container.height]);

  // Vertical wheel movement zooms; the page itself does not scroll.
  useEffect(() => {
    const node = box.current!;
    const wheel = (event: WheelEvent) => {
      if (event.shiftKey || Math.abs(event.deltaY) <= Math.abs(event.deltaX)) return;
      event.preventDefault();
      const { zoom: current, maxZoom: most, onZoomBy: zoomBy } = latest.current;
      const pixels = wheelPixels(event.deltaY, event.deltaMode, node.clientHeight);
      const outcome = addWheel(wheelSum.current, { deltaPixels: pixels, at: event.timeStamp, zoom: current, maxZoom: most });
      wheelSum.current = outcome.next;
      if (outcome.step === 0 || !zoomBy) return;
      const picture = node.querySelector<HTMLElement>('[data-picture-box]');
      if (picture) {
        const bounds = picture.getBoundingClientRect();
        const frame = node.getBoundingClientRect();
        anchor.current = {
          fx: (event.clientX - bounds.left) / bounds.width,
          fy: (event.clientY - bounds.top) / bounds.height,
          px: event.clientX - frame.left,
          py: event.clientY - frame.top,
        };
      }
      zoomBy(outcome.step * ZOOM_STEP);
    };
    node.addEventListener('wheel', wheel, { passive: false });
    return () => node.removeEventListener('wheel', wheel);
  }, []);

  const overflows = painted !== null && (painted.width + 2 * PICTURE_MARGIN > container.width + 1 || painted.height + 2 * PICTURE_MARGIN > container.height + 1);

  // Dragging pans while the picture overflows; a press without a drag is a click.
  const press = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const node = box.current!;
    const start = { x: event.clientX, y: event.clientY, left: node.scrollLeft, top: node.scrollTop };
    let moved = false;
    const pointer = event.pointerId;
    const panning = overflows;
    if (panning) {
      node.setPointerCapture?.(pointer);
      setDragging(true);
    }
    const move = (moveEvent: PointerEvent) => {
      const dx = moveEvent.clientX - start.x;
      const dy = moveEvent.clientY - start.y;
      if (Math.hypot(dx, dy) > CLICK_SLOP) moved = true;
      if (panning) {
        node.scrollLeft = start.left - dx;
        node.scrollTop = start.top - dy;
      }
    };
    const release = (upEvent: PointerEvent) => {
      node.removeEventListener('pointermove', move);
      node.removeEventListener('pointerup', release);
      node.removeEventListener('pointercancel', release);
      if (panning) {
        node.releasePointerCapture?.(pointer);
        setDragging(false);
      }
      if (moved || upEvent.type === 'pointercancel' || !onPictureClick) return;
      const picture = node.querySelector<HTMLElement>('[data-picture-box]');
      if (!picture || (upEvent.target instanceof Element && upEvent.target.closest('[data-picture-controls]'))) return;
      const bounds = picture.getBoundingClientRect();
      const x = (upEvent.clientX - bounds.left) / bounds.width;
      const y = (upEvent.clientY - bounds.top) / bounds.height;
      if (x >= 0 && x <= 1 && y >= 0 && y <= 1) onPictureClick({ x, y });
    };
    node.addEventListener('pointermove', move);
    node.addEventListener('pointerup', release);
    node.addEventListener('pointercancel', release);
  };

  const choose = (next: DisplayMode) => {
    setMode(next);
    if (next === 'physical') onZoomReset?.();
  };

  const metrics = natural && painted ? paintMetrics(natural, painted, devicePixelRatio) : null;
  const boxCursor = cursor ?? (overflows ? (dragging ? 'grabbing' : 'grab') : undefined);

  return (
    <div className="tiru-picture">
      <div ref={box} className="tiru-picture-scroll" style={{ cursor: boxCursor }} onPointerDown={press}>
        <div className="tiru-picture-stage" style={place ? { width: place.stage.width, height: place.stage.height } : undefined}>
          <div
            data-picture-box=""
            className={mode === 'fit' ? 'tiru-picture-box tiru-picture-fit' : 'tiru-picture-box'}
            style={
              painted && place
                ? { left: place.left, top: place.top, width: painted.width, height: painted.height }
                : { visibility: 'hidden' }
            }
          >
            <img
              ref={image}
              src={src}
              alt=""
              draggable={false}
              decoding="async"
              style={{ visibility: partOnly ? 'hidden' : undefined }}
            />
            {partOnly && <canvas ref={canvas} className="tiru-picture-part" data-visible-part="" />}
            {overlay}
          </div>
        </div>
      </div>
      {metrics && (
        <div
          className="tiru-picture-status"
          data-picture-controls=""
          role="group"
          aria-label={fillPlaceholders(t('imagePrecisionDetails'), {
            width: metrics.source.width,
            height: metrics.source.height,
            paintedWidth: metrics.painted.width.toFixed(2),
            paintedHeight: metrics.painted.height.toFixed(2),
            dpr: metrics.devicePixelRatio,
            density: metrics.density.toFixed(4),
          })}
          data-image-effective-density={metrics.density.toFixed(4)}
        >
          <span role="group" aria-label={t('imageDisplayMode')}>
            <button type="button" aria-pressed={mode === 'fit'} onClick={() => choose('fit')}>
              {t('imageFit')}
            </button>
            <button type="button" aria-pressed={mode === 'physical'} onClick={() => choose('physical')}>
              {t('imagePhysicalPixels')}
            </button>
          </span>
          <span>
            {fillPlaceholders(t('imageSourceSize'), { width: metrics.source.width, height: metrics.source.height })}
            {' · '}
            {fillPlaceholders(t('imagePaintScale'), { percent: paintPercent(metrics.density) })}
            {metrics.density < 1 && (
              <>
                {' · '}
                {t('imageUpscaledHint')}
              </>
            )}
          </span>
        </div>
      )}
    </div>
  );
}
