import { pictureMime } from '../../office/package_pictures';
import { drawingColour } from './colours';
import type { ChartModel, Drawing } from './fidelity_model';
import { EMU_PER_PX, type SheetLayout } from './sheet_layout';
import { child, descendants, numberOf, path, type XmlElement } from './xml_tree';

export const ANCHORS_PER_PART = 1_000;
const ANCHOR_KINDS = ['twoCellAnchor', 'oneCellAnchor', 'absoluteAnchor'];
const DEFAULT_EXTENT = { width: 320, height: 200 };

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

// What an anchor's content needs from the package: its relationship targets resolved and read.
export interface DrawingParts {
  // The member a relationship id of the drawing part names, when it is internal.
  target(id: string | undefined): string | undefined;
  picture(member: string): { bytes: Uint8Array; url: string };
  chart(member: string): ChartModel | null;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));
const emu = (value: string | undefined) => numberOf(value, 0) / EMU_PER_PX;

function cellPoint(marker: XmlElement | undefined, layout: SheetLayout): { x: number; y: number } {
  const value = (name: string) => child(marker, name)?.text.trim();
  return {
    x: layout.columnLeft(numberOf(value('col'), 0)) + emu(value('colOff')),
    y: layout.rowTop(numberOf(value('row'), 0)) + emu(value('rowOff')),
  };
}

function extent(anchor: XmlElement): { width: number; height: number } {
  const ext = child(anchor, 'ext');
  if (!ext) return DEFAULT_EXTENT;
  return { width: emu(ext.attributes.cx), height: emu(ext.attributes.cy) };
}

export function anchorBox(anchor: XmlElement, layout: SheetLayout): Box {
  let x: number;
  let y: number;
  let width: number;
  let height: number;
  if (anchor.name === 'absoluteAnchor') {
    const pos = child(anchor, 'pos');
    ({ width, height } = extent(anchor));
    x = emu(pos?.attributes.x);
    y = emu(pos?.attributes.y);
  } else {
    ({ x, y } = cellPoint(child(anchor, 'from'), layout));
    if (anchor.name === 'twoCellAnchor') {
      const to = cellPoint(child(anchor, 'to'), layout);
      width = Math.max(1, to.x - x);
      height = Math.max(1, to.y - y);
    } else ({ width, height } = extent(anchor));
  }
  return { x: clamp(x, 0, 2_000_000), y: clamp(y, 0, 2_000_000), width: clamp(width, 1, 10_000), height: clamp(height, 1, 10_000) };
}

function shapeOf(shape: XmlElement): { text: string; fill?: string; border?: string; borderWidth: number; radius: number } | null {
  const properties = child(shape, 'spPr');
  const text = descendants(child(shape, 'txBody'), 't')
    .map((each) => each.text)
    .join('\n');
  const fill = drawingColour(child(properties, 'solidFill'));
  const line = child(properties, 'ln');
  const border = drawingColour(child(line, 'solidFill'));
  if (!text && !fill && !border) return null;
  const geometry = child(properties, 'prstGeom')?.attributes.prst;
  return {
    text,
    ...(fill ? { fill } : {}),
    ...(border ? { border } : {}),
    borderWidth: clamp(emu(line?.attributes.w), 0, 20),
    radius: geometry === 'roundRect' ? 12 : geometry === 'ellipse' ? 999 : 0,
  };
}

// The drawing an anchor holds, numbered n among the sheet's anchors, or null for nothing drawable.
export function readAnchor(anchor: XmlElement, n: number, sheetName: string, layout: SheetLayout, parts: DrawingParts): Drawing | null {
  const content = anchor.children.find((each) => ['pic', 'graphicFrame', 'sp'].includes(each.name));
  if (!content) return null;
  const nonVisual = descendants(content, 'cNvPr')[0];
  const common = {
    id: `${sheetName}:${n}`,
    name: nonVisual?.attributes.name || `Drawing ${n + 1}`,
    ...anchorBox(anchor, layout),
    zIndex: n,
  };
  if (content.name === 'pic') {
    const member = parts.target(path(content, 'blipFill', 'blip')?.attributes.embed);
    const mime = member && pictureMime(member);
    if (!member || !mime) return null;
    const { bytes, url } = parts.picture(member);
    return { kind: 'image', ...common, bytes, mime, url, mediaPath: member };
  }
  if (content.name === 'graphicFrame') {
    const reference = descendants(content, 'chart')[0];
    const member = parts.target(reference?.attributes.id);
    const chart = member ? parts.chart(member) : null;
    return chart ? { kind: 'chart', ...common, chart } : null;
  }
  const shape = shapeOf(content);
  return shape ? { kind: 'shape', ...common, ...shape } : null;
}

export const anchorsOf = (root: XmlElement): XmlElement[] => root.children.filter((each) => ANCHOR_KINDS.includes(each.name)).slice(0, ANCHORS_PER_PART);
