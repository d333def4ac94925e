import { execFileSync } from 'node:child_process';
import { strFromU8, strToU8, unzipSync, zipSync, type Zippable } from 'fflate';
import PptxGenJS from 'pptxgenjs';

// Presentations made here with pptxgenjs, and changed after the fact by editing their members.

type Slide = ReturnType<PptxGenJS['addSlide']>;

export async function deck(...slides: Array<(slide: Slide) => void>): Promise<Uint8Array> {
  const presentation = new PptxGenJS();
  for (const fill of slides) fill(presentation.addSlide());
  return (await presentation.write({ outputType: 'uint8array' })) as Uint8Array;
}

// The package with members replaced (a string is written as UTF-8), added, or removed (null).
export function withMembers(bytes: Uint8Array, changes: Record<string, Uint8Array | string | null>): Uint8Array {
  const members = unzipSync(bytes);
  const out: Zippable = {};
  for (const [name, data] of Object.entries(members)) if (!(name in changes)) out[name] = data;
  for (const [name, data] of Object.entries(changes)) if (data !== null) out[name] = typeof data === 'string' ? strToU8(data) : data;
  return zipSync(out);
}

// The slide's XML with its n-th shape (from 0) changed by `edit`.
export function editShape(slide: string, n: number, edit: (shape: string) => string): string {
  const parts = slide.split('<p:sp>');
  parts[n + 1] = edit(parts[n + 1]!);
  return parts.join('<p:sp>');
}

// A first slide of effects, then `more` slides. Row one: an outer shadow, a plain twin, a glow.
// Row two: a soft edge, an inner shadow, a reflection.
export async function effectsDeck(...more: Array<(slide: Slide) => void>): Promise<Uint8Array> {
  const fill = { color: '4472C4' };
  const drawn = await deck((slide) => {
    slide.addShape('rect', { x: 0.5, y: 0.5, w: 2, h: 1, fill, shadow: { type: 'outer', angle: 45, blur: 2, offset: 8, color: '000000', opacity: 0.8 } });
    for (const [x, y] of [
      [3.5, 0.5],
      [6.5, 0.5],
      [0.5, 2.5],
      [3.5, 2.5],
      [6.5, 2.5],
    ] as const)
      slide.addShape('rect', { x, y, w: 2, h: 1, fill });
  }, ...more);
  const effects = (list: string) => (shape: string) => shape.replace('</p:spPr>', `<a:effectLst>${list}</a:effectLst></p:spPr>`);
  let slide = strFromU8(unzipSync(drawn)['ppt/slides/slide1.xml']!);
  slide = editShape(slide, 2, effects('<a:glow rad="127000"><a:srgbClr val="FFC000"><a:alpha val="60000"/></a:srgbClr></a:glow>'));
  slide = editShape(slide, 3, effects('<a:softEdge rad="127000"/>'));
  slide = editShape(slide, 4, effects('<a:innerShdw blurRad="63500" dist="38100" dir="2700000"><a:srgbClr val="000000"><a:alpha val="60000"/></a:srgbClr></a:innerShdw>'));
  slide = editShape(slide, 5, effects('<a:reflection blurRad="0" stA="50000" endPos="60000" dist="0" dir="5400000" sy="-100000" algn="bl" rotWithShape="0"/>'));
  return withMembers(drawn, { 'ppt/slides/slide1.xml': slide });
}

// A three-second VP8 test picture, 64 × 48.
export function webmVideo(): Uint8Array {
  const args = ['-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=10', '-t', '3', '-c:v', 'libvpx', '-b:v', '50k', '-f', 'webm', 'pipe:1'];
  return new Uint8Array(execFileSync('ffmpeg', args, { timeout: 60_000, maxBuffer: 16 * 1024 * 1024 }));
}

export const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');
