import * as CFB from 'cfb';

// A stream's bytes, or null when the compound file has no such stream.
export function compoundStream(container: CFB.CFB$Container, name: string): Uint8Array | null {
  const entry = CFB.find(container, name);
  if (!entry || entry.type !== 2 || !entry.content) return null;
  return entry.content instanceof Uint8Array ? entry.content : Uint8Array.from(entry.content as ArrayLike<number>);
}

// The compound file, or null when it cannot be read at all.
export function readCompoundFile(bytes: Uint8Array): CFB.CFB$Container | null {
  try {
    return CFB.read(bytes, { type: 'array' });
  } catch {
    return null;
  }
}
