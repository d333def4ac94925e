import { execFileSync } from 'node:child_process';

// A Debian font wrapped as Embedded OpenType by eot-utils' mkeot, with its fsType embedding
// permissions then patched in the container's header.
export function mkeot(fontPath: string, permissions = 0): Uint8Array {
  const eot = new Uint8Array(execFileSync('mkeot', [fontPath], { timeout: 30_000, maxBuffer: 64 * 1024 * 1024 }));
  new DataView(eot.buffer, eot.byteOffset).setUint16(32, permissions, true);
  return eot;
}
