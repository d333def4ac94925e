import { compoundFileOf } from './legacy_doc_files';
import { concat } from './model_files';

// PowerPoint 97-2003 records and streams built byte by byte.

export function record(type: number, body: ArrayLike<number>, instance = 0, version = 0): Uint8Array {
  const bytes = new Uint8Array(8 + body.length);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, (instance << 4) | version, true);
  view.setUint16(2, type, true);
  view.setUint32(4, body.length, true);
  bytes.set(Array.from(body), 8);
  return bytes;
}

export const container = (type: number, children: Uint8Array[], instance = 0) => record(type, join(children), instance, 0x0f);

export const join = concat;

export const u32 = (...values: number[]) => new Uint8Array(new Uint32Array(values).buffer);
export const textChars = (text: string) => record(0x0fa0, new Uint8Array(new Uint16Array([...text].map((c) => c.charCodeAt(0))).buffer));
export const textBytes = (text: string) => record(0x0fa8, [...text].map((c) => c.charCodeAt(0)));
export const slidePersist = (persistId: number) => record(0x03f3, join([u32(persistId), new Uint8Array(16)]));

// FOPT with picture properties (260 for a picture frame, 390 for a fill).
export function pictureProperties(entries: Array<[number, number]>): Uint8Array {
  const body = new Uint8Array(entries.length * 6);
  const view = new DataView(body.buffer);
  entries.forEach(([id, value], i) => {
    view.setUint16(i * 6, id, true);
    view.setUint32(i * 6 + 2, value, true);
  });
  return record(0xf00b, body, entries.length, 3);
}

export const slide = (...children: Uint8Array[]) => container(0x03ee, [container(0xf003, children)]);

export function blip(type: number, data: ArrayLike<number>, twoIdentifiers = false): Uint8Array {
  return record(type, join([new Uint8Array(twoIdentifiers ? 32 : 16).fill(0xee), Uint8Array.of(0xff), Uint8Array.from(Array.from(data))]), twoIdentifiers ? 1 : 0);
}

// A picture entry holding its picture, or pointing into the "Pictures" stream.
export function fbse(embedded: Uint8Array | null, foDelay = 0xffffffff): Uint8Array {
  const head = new Uint8Array(36);
  new DataView(head.buffer).setUint32(28, foDelay, true);
  return record(0xf007, join([head, embedded ?? new Uint8Array(0)]), 0, 2);
}

// The "PowerPoint Document" stream grows record by record; offsets are where they land.
export class PptStream {
  parts: Uint8Array[] = [];
  length = 0;

  add(bytes: Uint8Array): number {
    const offset = this.length;
    this.parts.push(bytes);
    this.length += bytes.length;
    return offset;
  }

  persistDirectory(entries: Record<number, number>): number {
    const body = Object.entries(entries).flatMap(([id, offset]) => [...u32((1 << 20) | Number(id), offset)]);
    return this.add(record(0x1772, body));
  }

  userEdit(lastEdit: number, directory: number, documentId = 1, bodyBytes = 28): number {
    const body = new Uint8Array(bodyBytes);
    const view = new DataView(body.buffer);
    view.setUint32(8, lastEdit, true);
    view.setUint32(12, directory, true);
    view.setUint32(16, documentId, true);
    return this.add(record(0x0ff5, body));
  }

  bytes(): Uint8Array {
    return join(this.parts);
  }
}

export function currentUser(offsetToCurrentEdit: number): Uint8Array {
  const bytes = new Uint8Array(24);
  new DataView(bytes.buffer).setUint32(16, offsetToCurrentEdit, true);
  return bytes;
}

export function pptFile(document: Uint8Array, currentEdit: number, pictures?: Uint8Array): Uint8Array {
  return compoundFileOf({
    'PowerPoint Document': document,
    'Current User': currentUser(currentEdit),
    ...(pictures ? { Pictures: pictures } : {}),
  });
}

// One save: the slides (by persist id), the list's placeholder texts and the picture store.
export function presentation(options: {
  slides: Uint8Array[];
  listTexts?: Uint8Array[][];
  pictures?: Uint8Array[];
  encrypted?: boolean;
  picturesStream?: Uint8Array;
}): Uint8Array {
  const stream = new PptStream();
  stream.add(new Uint8Array(8));
  const slideOffsets = options.slides.map((s) => stream.add(s));
  const list = container(
    0x0ff0,
    options.slides.flatMap((_, i) => [slidePersist(2 + i), ...(options.listTexts?.[i] ?? [])]),
  );
  const store = options.pictures ? [container(0x040b, [container(0xf001, options.pictures)])] : [];
  const documentOffset = stream.add(container(0x03e8, [list, ...store]));
  const directory = stream.persistDirectory({ 1: documentOffset, ...Object.fromEntries(slideOffsets.map((offset, i) => [2 + i, offset])) });
  const edit = stream.userEdit(0, directory, 1, options.encrypted ? 32 : 28);
  return pptFile(stream.bytes(), edit, options.picturesStream);
}
