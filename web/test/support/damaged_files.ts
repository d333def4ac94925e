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
