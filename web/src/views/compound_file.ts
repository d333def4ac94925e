import { readCompoundFileStreams, type CompoundFileStreams } from '../workers/compound_file_streams';

// A stream's bytes, or null when the compound file has no such stream.
export function compoundStream(container: CompoundFileStreams, name: string): Uint8Array | null {
  return container.stream(name);
}

// The compound file, or null when it cannot be read at all.
export function readCompoundFile(bytes: Uint8Array): CompoundFileStreams | null {
  return readCompoundFileStreams(bytes);
}

// A reader's own refusal: its text reaches the user as it stands.
class LegacyFileRefusal extends Error {}

export function fail(text: string): never {
  throw new LegacyFileRefusal(text);
}

// Runs a reader of a legacy file: its refusals keep their text, and whatever else a damaged
// file makes it trip over means the file cannot be read.
export function readLegacyFile<T>(read: () => T, unreadable: string): T {
  try {
    return read();
  } catch (error) {
    if (error instanceof LegacyFileRefusal) throw new Error(error.message);
    throw new Error(unreadable);
  }
}

const SIGNATURE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

// Word and PowerPoint 97-2003 files: judged by the bytes, never by the extension.
export function isCompoundFile(bytes: Uint8Array): boolean {
  return bytes.length > SIGNATURE.length && SIGNATURE.every((byte, i) => bytes[i] === byte);
}
