// The streams of a compound file (the container of 97-2003 Office files), read straight from
// typed arrays. The compound-file library turns every stream into an array of numbers where
// there is no Node Buffer, which takes minutes and gigabytes on a 50 MB document. Every chain
// is bounded by the file and checked for loops, so a damaged file reads as null or as short
// streams, never as a hang.

export interface CompoundStreamEntry {
  name: string;
  type: number;
  start: number;
  size: number;
}

export interface CompoundFileStreams {
  entries: CompoundStreamEntry[];
  // The stream's bytes, or null when there is no stream of that name (compared without case).
  stream(name: string): Uint8Array | null;
}

const SIGNATURE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];
const HEADER_DIFAT = 109;
const END = 0xfffffffe;
const STREAM = 2;
const ROOT = 5;
const MINI_SECTOR = 64;

class Damaged extends Error {}

export function readCompoundFileStreams(bytes: Uint8Array): CompoundFileStreams | null {
  try {
    return parse(bytes);
  } catch (error) {
    if (error instanceof Damaged) return null;
    throw error;
  }
}

function parse(bytes: Uint8Array): CompoundFileStreams {
  if (bytes.length < 512 || !SIGNATURE.every((byte, i) => bytes[i] === byte)) throw new Damaged();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const shift = view.getUint16(0x1e, true);
  if (shift !== 9 && shift !== 12) throw new Damaged();
  const sectorSize = 1 << shift;
  const sectorCount = Math.max(0, Math.ceil((bytes.length - sectorSize) / sectorSize));
  const sectorAt = (sector: number) => {
    if (sector >= sectorCount) throw new Damaged();
    return sectorSize + sector * sectorSize;
  };
  const u32 = (at: number) => (at + 4 <= bytes.length ? view.getUint32(at, true) : END);

  // The FAT's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
  const fatSectors: number[] = [];
  const fatCount = Math.min(view.getUint32(0x2c, true), sectorCount);
  for (let i = 0; i < HEADER_DIFAT && fatSectors.length < fatCount; i++) fatSectors.push(view.getUint32(0x4c + i * 4, true));
  const perSector = sectorSize / 4;
  const seenDifat = new Set<number>();
  for (let difat = view.getUint32(0x44, true); fatSectors.length < fatCount && difat < sectorCount && !seenDifat.has(difat); ) {
    seenDifat.add(difat);
    const at = sectorAt(difat);
    for (let i = 0; i < perSector - 1 && fatSectors.length < fatCount; i++) fatSectors.push(u32(at + i * 4));
    difat = u32(at + (perSector - 1) * 4);
  }
  const fat = new Uint32Array(fatSectors.length * perSector).fill(END);
  fatSectors.forEach((sector, index) => {
    if (sector >= sectorCount) return;
    const at = sectorAt(sector);
    for (let i = 0; i < perSector; i++) fat[index * perSector + i] = u32(at + i * 4);
  });

  // A chain's bytes, cut at the first sector outside the file or seen before.
  const chain = (start: number, table: Uint32Array, unit: number, place: (sector: number) => number, source: Uint8Array, limit: number) => {
    const pieces: Uint8Array[] = [];
    const seen = new Set<number>();
    let length = 0;
    for (let sector = start; sector < table.length && !seen.has(sector) && length < limit; sector = table[sector]!) {
      seen.add(sector);
      const at = place(sector);
      if (at < 0 || at >= source.length) break;
      const piece = source.subarray(at, Math.min(at + unit, source.length));
      pieces.push(piece);
      length += piece.length;
    }
    const out = new Uint8Array(Math.min(length, limit));
    let at = 0;
    for (const piece of pieces) {
      const take = Math.min(piece.length, out.length - at);
      out.set(piece.subarray(0, take), at);
      at += take;
    }
    return out;
  };
  const place = (sector: number) => (sector < sectorCount ? sectorSize + sector * sectorSize : -1);
  const bigChain = (start: number, limit = Infinity) => chain(start, fat, sectorSize, place, bytes, limit);

  const directory = bigChain(view.getUint32(0x30, true));
  const dir = new DataView(directory.buffer, directory.byteOffset, directory.byteLength);
  const entries: CompoundStreamEntry[] = [];
  for (let at = 0; at + 128 <= directory.length; at += 128) {
    const nameBytes = Math.min(dir.getUint16(at + 0x40, true), 64);
    const name = new TextDecoder('utf-16le').decode(directory.subarray(at, at + Math.max(0, nameBytes - 2)));
    entries.push({ name, type: directory[at + 0x42]!, start: dir.getUint32(at + 0x74, true), size: dir.getUint32(at + 0x78, true) });
  }
  const root = entries.find((entry) => entry.type === ROOT);
  if (!root) throw new Damaged();

  const cutoff = view.getUint32(0x38, true);
  let mini: { table: Uint32Array; data: Uint8Array } | null = null;
  const miniStreams = () => {
    if (!mini) {
      const raw = bigChain(view.getUint32(0x3c, true));
      const table = new Uint32Array(Math.floor(raw.length / 4));
      const rawView = new DataView(raw.buffer, raw.byteOffset, raw.byteLength);
      for (let i = 0; i < table.length; i++) table[i] = rawView.getUint32(i * 4, true);
      mini = { table, data: bigChain(root.start, root.size) };
    }
    return mini;
  };

  return {
    entries,
    stream(name) {
      const wanted = name.toUpperCase();
      const entry = entries.find((each) => each.type === STREAM && each.name.toUpperCase() === wanted);
      if (!entry) return null;
      if (entry.size >= cutoff) return bigChain(entry.start, entry.size);
      const { table, data } = miniStreams();
      return chain(entry.start, table, MINI_SECTOR, (sector) => sector * MINI_SECTOR, data, entry.size);
    },
  };
}
