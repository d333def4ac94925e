import { percentage } from './colour_model';
import { emuLength, number4 } from './effect_units';
import { attr, type ModelElement } from './model_xml';

// A reflection drawn as a faded, transformed copy of the shape in a layer placed before it. The
// copy is only a picture: hidden from assistive technology, inert and never editable.

const ALIGNMENTS = new Set(['tl', 't', 'tr', 'l', 'ctr', 'r', 'bl', 'b', 'br']);
const MAX_SKEW = 5_394_000; // 89.9 degrees
const MAX_ANGLE = 21_600_000;

export interface Reflection {
  blur: number;
  dx: number;
  dy: number;
  fadeAngle: number;
  startAlpha: number;
  startPosition: number;
  endAlpha: number;
  endPosition: number;
  sx: number;
  sy: number;
  skewX: number;
  skewY: number;
  origin: string;
}

const angle = (text: string | undefined, fallback: number, min: number, max: number): number | null => {
  if (text === undefined) return fallback / 60_000;
  const value = Number(text);
  return text.trim() !== '' && Number.isFinite(value) && value >= min && value <= max ? value / 60_000 : null;
};
const share = (text: string | undefined, fallback: number) => (text === undefined ? fallback : percentage(text));
const within = (value: number | null, min: number, max: number): value is number => value !== null && value >= min && value <= max;

// The reflection's parameters with their defaults, or null when any is out of range.
export function readReflection(effect: ModelElement): Reflection | null {
  const blur = emuLength(attr(effect, 'blurRad'), 0);
  const dist = emuLength(attr(effect, 'dist'), 0);
  const dir = angle(attr(effect, 'dir'), 0, 0, MAX_ANGLE);
  const fadeDir = angle(attr(effect, 'fadeDir'), 5_400_000, 0, MAX_ANGLE);
  const [startAlpha, startPosition, endAlpha, endPosition] = [share(attr(effect, 'stA'), 1), share(attr(effect, 'stPos'), 0), share(attr(effect, 'endA'), 0), share(attr(effect, 'endPos'), 1)];
  const [sx, sy] = [share(attr(effect, 'sx'), 1), share(attr(effect, 'sy'), 1)];
  const [skewX, skewY] = [angle(attr(effect, 'kx'), 0, -MAX_SKEW, MAX_SKEW), angle(attr(effect, 'ky'), 0, -MAX_SKEW, MAX_SKEW)];
  const algn = attr(effect, 'algn') ?? 'b';
  if (blur === null || dist === null || dir === null || fadeDir === null || skewX === null || skewY === null || !ALIGNMENTS.has(algn)) return null;
  if (![startAlpha, startPosition, endAlpha, endPosition].every((value) => within(value, 0, 1)) || startPosition! > endPosition!) return null;
  if (!within(sx, -100, 100) || !within(sy, -100, 100)) return null;
  const horizontal = algn === 'ctr' ? 'center' : algn.endsWith('l') ? 'left' : algn.endsWith('r') ? 'right' : 'center';
  const vertical = algn === 'ctr' ? 'center' : algn.startsWith('t') ? 'top' : algn.startsWith('b') ? 'bottom' : 'center';
  const radians = (dir * Math.PI) / 180;
  return { blur, dx: dist * Math.cos(radians), dy: dist * Math.sin(radians), fadeAngle: fadeDir + 90, startAlpha: startAlpha!, startPosition: startPosition!, endAlpha: endAlpha!, endPosition: endPosition!, sx, sy, skewX, skewY, origin: `${horizontal} ${vertical}` };
}

export interface Placement {
  x: number;
  y: number;
  w: number;
  h: number;
}

function mirrorCopy(box: HTMLElement, { w, h }: Placement): HTMLElement {
  const copy = box.cloneNode(true) as HTMLElement;
  for (const element of [copy, ...copy.querySelectorAll('[id]')]) element.removeAttribute('id');
  for (const element of copy.querySelectorAll('[contenteditable]')) element.setAttribute('contenteditable', 'false');
  copy.setAttribute('contenteditable', 'false');
  Object.assign(copy.style, { left: '0px', top: '0px', width: `${w}px`, height: `${h}px` });
  return copy;
}

// The reflection's layer, placed before the box.
export function addReflectionLayer(box: HTMLElement, reflection: Reflection, place: Placement, marker: string): HTMLElement {
  const layer = box.ownerDocument.createElement('div');
  layer.setAttribute('data-pptx-reflection-layer', marker);
  layer.setAttribute('aria-hidden', 'true');
  layer.inert = true;
  layer.setAttribute('inert', '');
  const { blur, dx, dy, fadeAngle, startAlpha, startPosition, endAlpha, endPosition, sx, sy, skewX, skewY, origin } = reflection;
  const mask = `linear-gradient(${number4(fadeAngle)}deg, rgba(0, 0, 0, ${number4(startAlpha)}) ${number4(startPosition * 100)}%, rgba(0, 0, 0, ${number4(endAlpha)}) ${number4(endPosition * 100)}%)`;
  const declarations: Record<string, string> = {
    position: 'absolute',
    left: `${place.x}px`,
    top: `${place.y}px`,
    width: `${place.w}px`,
    height: `${place.h}px`,
    'pointer-events': 'none',
    'user-select': 'none',
    '-webkit-user-select': 'none',
    'transform-origin': origin,
    transform: `translate(${number4(dx)}px, ${number4(dy)}px) skewX(${number4(skewX)}deg) skewY(${number4(skewY)}deg) scale(${number4(sx)}, ${number4(sy)})`,
    'mask-image': mask,
    '-webkit-mask-image': mask,
  };
  if (blur > 0) declarations.filter = `blur(${number4(blur)}px)`;
  for (const [property, value] of Object.entries(declarations)) layer.style.setProperty(property, value);
  layer.append(mirrorCopy(box, place));
  box.before(layer);
  return layer;
}
