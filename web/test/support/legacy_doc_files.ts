import * as CFB from 'cfb';

// Word 97-2003 files built with cfb's own writer: a File Information Block with the fields
// the reader uses, the text pieces, and a table stream holding the CLX.

export interface DocPiece {
  // Characters as they are stored: code page 1252 bytes when compressed, else UTF-16.
  text: string | number[];
  compressed: boolean;
}

export interface DocOptions {
  pieces: DocPiece[];
  ccpText?: number;
  tableName?: '0Table' | '1Table';
  // Table stream present under this name instead (a wrong or missing table).
  storeTableAs?: string;
  prcBefore?: number;
  wIdent?: number;
  encrypted?: boolean;
  // CLX overrides: raw bytes, or fields as written to the FIB.
  clx?: number[];
  fcClx?: number;
  lcbClx?: number;
  // Piece offsets moved by this many bytes (past the stream, say).
  fcShift?: number;
  // Character position steps replaced, e.g. a negative one.
  cps?: number[];
  otherStreams?: Record<string, Uint8Array>;
}

const TEXT_START = 1024;

export function legacyDoc(options: DocOptions): Uint8Array {
  const stored = options.pieces.map((piece) =>
    piece.compressed
      ? Uint8Array.from(typeof piece.text === 'string' ? [...piece.text].map((c) => c.charCodeAt(0)) : piece.text)
      : new Uint8Array(new Uint16Array([...(piece.text as string)].map((c) => c.charCodeAt(0))).buffer),
  );
  const word = new Uint8Array(TEXT_START + stored.reduce((sum, bytes) => sum + bytes.length, 0));
  const fib = new DataView(word.buffer);
  const tableName = options.tableName ?? '1Table';
  fib.setUint16(0, options.wIdent ?? 0xa5ec, true);
  fib.setUint16(10, (tableName === '1Table' ? 0x0200 : 0) | (options.encrypted ? 0x0100 : 0), true);
  const lengths = options.pieces.map((piece, i) => (piece.compressed ? stored[i]!.length : stored[i]!.length / 2));
  const total = lengths.reduce((a, b) => a + b, 0);
  fib.setUint32(76, options.ccpText ?? total, true);

  const fcs: number[] = [];
  let at = TEXT_START;
  options.pieces.forEach((piece, i) => {
    word.set(stored[i]!, at);
    const offset = at + (options.fcShift ?? 0);
    fcs.push(piece.compressed ? (offset * 2) | 0x40000000 : offset);
    at += stored[i]!.length;
  });

  const cps = options.cps ?? lengths.reduce((list, length) => [...list, list.at(-1)! + length], [0]);
  const plc = new DataView(new ArrayBuffer(cps.length * 4 + fcs.length * 8));
  cps.forEach((cp, i) => plc.setInt32(i * 4, cp, true));
  fcs.forEach((fc, i) => plc.setUint32(cps.length * 4 + i * 8 + 2, fc, true));
  const prc = Array.from({ length: options.prcBefore ?? 0 }, (_, i) => [0x01, 2 + i, 0, ...Array(2 + i).fill(0x55)]).flat();
  const pcdt = [0x02, ...u32(plc.byteLength), ...new Uint8Array(plc.buffer)];
  const clx = options.clx ?? [...prc, ...pcdt];
  const table = Uint8Array.from([0, 0, 0, 0, ...clx]);
  fib.setUint32(418, options.fcClx ?? 4, true);
  fib.setUint32(422, options.lcbClx ?? clx.length, true);

  const container = CFB.utils.cfb_new();
  CFB.utils.cfb_add(container, '/WordDocument', word);
  CFB.utils.cfb_add(container, `/${options.storeTableAs ?? tableName}`, table);
  for (const [name, content] of Object.entries(options.otherStreams ?? {})) CFB.utils.cfb_add(container, `/${name}`, content);
  return Uint8Array.from(CFB.write(container, { type: 'array' }) as ArrayLike<number>);
}

function u32(value: number): number[] {
  return [value & 0xff, (value >>> 8) & 0xff, (value >>> 16) & 0xff, (value >>> 24) & 0xff];
}

export function compoundFileOf(streams: Record<string, Uint8Array>): Uint8Array {
  const container = CFB.utils.cfb_new();
  for (const [name, content] of Object.entries(streams)) CFB.utils.cfb_add(container, `/${name}`, content);
  return Uint8Array.from(CFB.write(container, { type: 'array' }) as ArrayLike<number>);
}
