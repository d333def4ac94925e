import { compoundStream, fail, readCompoundFile, readLegacyFile } from '../compound_file';

export const LEGACY_PPT_ERRORS = {
  notPowerPoint: '不是 PowerPoint 文档（缺 PowerPoint Document 流）',
  noCurrentUser: '缺 Current User 流',
  noUserEdit: '找不到 UserEditAtom',
  noDocument: '找不到 DocumentContainer',
  noSlides: '没有找到幻灯片',
  encrypted: '文档已加密，无法读取',
} as const;

export interface LegacySlide {
  texts: string[];
  // Picture numbers less one: indexes into `pictures`.
  images: number[];
}

export interface LegacyPresentation {
  slides: LegacySlide[];
  pictures: Array<Blob | null>;
}

const DOCUMENT = 0x03e8;
const SLIDE = 0x03ee;
const SLIDE_LIST = 0x0ff0;
const SLIDE_PERSIST = 0x03f3;
const TEXT_CHARS = 0x0fa0;
const TEXT_BYTES = 0x0fa8;
const USER_EDIT = 0x0ff5;
const PERSIST_DIRECTORY = 0x1772;
const DRAWING_GROUP = 0x040b;
const BSTORE = 0xf001;
const FBSE = 0xf007;
const FOPT = 0xf00b;
const PICTURE_PROPERTIES = new Set([0x0104, 0x0186]);
const MAX_EDITS = 4096;
const MAX_DEPTH = 32;
// A UserEditAtom of this body length carries encryptSessionPersistIdRef.
const ENCRYPTED_EDIT_BYTES = 32;
const BLIP_TYPES: Record<number, string> = {
  0xf01d: 'image/jpeg',
  0xf02a: 'image/jpeg',
  0xf01e: 'image/png',
  0xf029: 'image/tiff',
  0xf01f: 'image/bmp',
};

interface PptRecord {
  offset: number;
  instance: number;
  version: number;
  type: number;
  body: number;
  length: number;
  end: number;
}

// The record at `p`, or null when its header or body does not fit in the stream.
function recordAt(stream: Uint8Array, p: number): PptRecord | null {
  if (!Number.isInteger(p) || p < 0 || p + 8 > stream.length) return null;
  const data = new DataView(stream.buffer, stream.byteOffset, stream.byteLength);
  const head = data.getUint16(p, true);
  const length = data.getUint32(p + 4, true);
  if (p + 8 + length > stream.length) return null;
  return { offset: p, version: head & 0x0f, instance: head >>> 4, type: data.getUint16(p + 2, true), body: p + 8, length, end: p + 8 + length };
}

// The direct children of a container; an invalid header ends the walk.
function children(stream: Uint8Array, parent: PptRecord): PptRecord[] {
  const list: PptRecord[] = [];
  for (let p = parent.body; p < parent.end; ) {
    const child = recordAt(stream, p);
    if (!child || child.end > parent.end) break;
    list.push(child);
    p = child.end;
  }
  return list;
}

function walk(stream: Uint8Array, parent: PptRecord, visit: (record: PptRecord) => void, depth = 0): void {
  if (depth >= MAX_DEPTH) return;
  for (const child of children(stream, parent)) {
    visit(child);
    if (child.version === 0x0f) walk(stream, child, visit, depth + 1);
  }
}

const u32 = (stream: Uint8Array, p: number) => new DataView(stream.buffer, stream.byteOffset, stream.byteLength).getUint32(p, true);
const u16 = (stream: Uint8Array, p: number) => new DataView(stream.buffer, stream.byteOffset, stream.byteLength).getUint16(p, true);

function textOf(stream: Uint8Array, record: PptRecord): string | null {
  const bytes = stream.subarray(record.body, record.end);
  let text: string;
  if (record.type === TEXT_CHARS) text = new TextDecoder('utf-16le').decode(bytes.subarray(0, bytes.length & ~1));
  else if (record.type === TEXT_BYTES) text = Array.from(bytes, (byte) => String.fromCharCode(byte)).join('');
  else return null;
  return text.replace(/[\r\x0b]/g, '\n').replace(/\0/g, '').trim();
}

// The UserEditAtoms from the newest back, guarded against cycles.
function editChain(document: Uint8Array, start: number): PptRecord[] {
  const edits: PptRecord[] = [];
  const visited = new Set<number>();
  for (let offset = start; offset > 0 && !visited.has(offset) && edits.length < MAX_EDITS; ) {
    visited.add(offset);
    const edit = recordAt(document, offset);
    if (!edit || edit.type !== USER_EDIT || edit.length < 24) break;
    edits.push(edit);
    offset = u32(document, edit.body + 8);
  }
  return edits;
}

function persistMap(document: Uint8Array, edits: PptRecord[]): Map<number, number> {
  const map = new Map<number, number>();
  for (const edit of [...edits].reverse()) {
    const directory = recordAt(document, u32(document, edit.body + 12));
    if (!directory || directory.type !== PERSIST_DIRECTORY) continue;
    let p = directory.body;
    while (p + 4 <= directory.end) {
      const word = u32(document, p);
      p += 4;
      const first = word & 0xfffff;
      const count = word >>> 20;
      for (let i = 0; i < count && p + 4 <= directory.end; i++, p += 4) map.set(first + i, u32(document, p));
    }
  }
  return map;
}

function addText(slide: LegacySlide, text: string | null, at?: number): boolean {
  if (!text || text === '*' || slide.texts.includes(text)) return false;
  if (at === undefined) slide.texts.push(text);
  else slide.texts.splice(at, 0, text);
  return true;
}

function readSlideContainer(document: Uint8Array, container: PptRecord, slide: LegacySlide): void {
  walk(document, container, (record) => {
    if (record.type === TEXT_CHARS || record.type === TEXT_BYTES) addText(slide, textOf(document, record));
    if (record.type !== FOPT) return;
    for (let i = 0; i < record.instance && record.body + i * 6 + 6 <= record.end; i++) {
      const at = record.body + i * 6;
      const value = u32(document, at + 2);
      if (PICTURE_PROPERTIES.has(u16(document, at) & 0x3fff) && value >= 1 && !slide.images.includes(value - 1)) slide.images.push(value - 1);
    }
  });
}

function readSlides(document: Uint8Array, root: PptRecord, persists: Map<number, number>): LegacySlide[] {
  const slides: LegacySlide[] = [];
  for (const list of children(document, root)) {
    if (list.type !== SLIDE_LIST || list.instance !== 0) continue;
    let slide: LegacySlide | null = null;
    let insertAt = 0;
    for (const record of children(document, list)) {
      if (record.type === SLIDE_PERSIST) {
        slide = { texts: [], images: [] };
        insertAt = 0;
        slides.push(slide);
        const container = record.length >= 4 ? recordAt(document, persists.get(u32(document, record.body)) ?? -1) : null;
        if (container?.type === SLIDE) readSlideContainer(document, container, slide);
      } else if (slide && addText(slide, textOf(document, record), insertAt)) {
        insertAt++;
      }
    }
  }
  return slides;
}

// Bitmaps get the 14-byte file header that makes them a BMP file.
export function withBmpHeader(dib: Uint8Array): Uint8Array<ArrayBuffer> {
  const data = new DataView(dib.buffer, dib.byteOffset, dib.byteLength);
  const headerSize = dib.length >= 4 ? data.getUint32(0, true) : 0;
  const bitCount = dib.length >= 16 ? data.getUint16(14, true) : 0;
  const compression = headerSize >= 20 && dib.length >= 20 ? data.getUint32(16, true) : 0;
  const used = headerSize >= 36 && dib.length >= 36 ? data.getUint32(32, true) : 0;
  const colours = used !== 0 ? used : bitCount <= 8 ? 2 ** bitCount : 0;
  const masks = compression === 3 && headerSize === 40 + 4 * colours ? 12 : 0;
  const file = new Uint8Array(14 + dib.length);
  const header = new DataView(file.buffer);
  file[0] = 0x42;
  file[1] = 0x4d;
  header.setUint32(2, file.length, true);
  header.setUint32(10, 14 + headerSize + masks, true);
  file.set(dib, 14);
  return file;
}

function pictureAt(stream: Uint8Array, offset: number): Blob | null {
  const blip = recordAt(stream, offset);
  const mime = blip && BLIP_TYPES[blip.type];
  if (!blip || !mime) return null;
  const start = blip.body + ((blip.instance & 1) === 1 ? 32 : 16) + 1;
  if (start > blip.end) return null;
  const data = stream.slice(start, blip.end);
  return new Blob([blip.type === 0xf01f ? withBmpHeader(data) : data], { type: mime });
}

function readPictures(document: Uint8Array, pictures: Uint8Array | null, root: PptRecord): Array<Blob | null> {
  const slots: Array<Blob | null> = [];
  for (const group of children(document, root)) {
    if (group.type !== DRAWING_GROUP) continue;
    walk(document, group, (store) => {
      if (store.type !== BSTORE) return;
      for (const entry of children(document, store)) {
        if (entry.type !== FBSE || entry.length < 36) {
          slots.push(null);
          continue;
        }
        const embedded = entry.body + 36 + document[entry.body + 33]!;
        const foDelay = u32(document, entry.body + 28);
        if (entry.end - embedded >= 8) slots.push(pictureAt(document, embedded));
        else if (pictures && foDelay !== 0xffffffff) slots.push(pictureAt(pictures, foDelay));
        else slots.push(null);
      }
    });
  }
  return slots;
}

// The slides of a PowerPoint 97-2003 file: texts and the pictures their shapes use.
export function readLegacyPresentation(bytes: Uint8Array): LegacyPresentation {
  return readLegacyFile(() => readPresentation(bytes), LEGACY_PPT_ERRORS.notPowerPoint);
}

function readPresentation(bytes: Uint8Array): LegacyPresentation {
  const container = readCompoundFile(bytes);
  const document = container && compoundStream(container, 'PowerPoint Document');
  if (!container || !document) return fail(LEGACY_PPT_ERRORS.notPowerPoint);
  const currentUser = compoundStream(container, 'Current User');
  if (!currentUser || currentUser.length < 20) return fail(LEGACY_PPT_ERRORS.noCurrentUser);
  const edits = editChain(document, u32(currentUser, 16));
  if (edits.length === 0) fail(LEGACY_PPT_ERRORS.noUserEdit);
  // Encrypted files would otherwise report a missing DocumentContainer.
  if (edits[0]!.length === ENCRYPTED_EDIT_BYTES) fail(LEGACY_PPT_ERRORS.encrypted);
  const persists = persistMap(document, edits);
  const root = recordAt(document, persists.get(u32(document, edits[0]!.body + 16)) ?? -1);
  if (!root || root.type !== DOCUMENT) return fail(LEGACY_PPT_ERRORS.noDocument);
  const slides = readSlides(document, root, persists);
  if (slides.length === 0) fail(LEGACY_PPT_ERRORS.noSlides);
  return { slides, pictures: readPictures(document, compoundStream(container, 'Pictures'), root) };
}
