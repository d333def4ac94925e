// Copies of a file cut at every 512-byte sector boundary, and with everything after the
// eight-byte signature replaced by noise.
export function damagedCopies(file: Uint8Array, noisySeeds = 20): Uint8Array[] {
  const damaged: Uint8Array[] = [];
  for (let cut = 512; cut < file.length; cut += 512) damaged.push(file.subarray(0, cut));
  for (let seed = 1; seed <= noisySeeds; seed++) {
    const noise = file.slice();
    for (let i = 8; i < noise.length; i++) noise[i] = (i * 2654435761 * seed) >>> 24;
    damaged.push(noise);
  }
  return damaged;
}

// Compound files whose sector chains are broken: the directory's chain loops back on
// itself, or the directory starts at a sector past the end of the file.
export function brokenChains(file: Uint8Array): Uint8Array[] {
  const header = new DataView(file.buffer, file.byteOffset, file.byteLength);
  const sectorBytes = 1 << header.getUint16(0x1e, true);
  const directory = header.getUint32(0x30, true);
  const fatSector = header.getUint32(0x4c, true);
  const looping = file.slice();
  new DataView(looping.buffer).setUint32((fatSector + 1) * sectorBytes + directory * 4, directory, true);
  const pastEnd = file.slice();
  new DataView(pastEnd.buffer).setUint32(0x30, 0x00ffff00, true);
  return [looping, pastEnd];
}
