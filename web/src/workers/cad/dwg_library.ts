// DWG to DXF through the GPL-3 LibreDWG WebAssembly build (@mlightcad/libredwg-web, its raw module):
// the file goes through the module's in-memory file system and its DXF writer.

import { CAD_SIZE_LIMIT } from './cad_limits.ts';
import { errorText } from '../../bridge/command_error';

/** The part of the raw module used here. */
export interface DwgLibrary {
  FS: {
    writeFile(path: string, data: Uint8Array): void;
    readFile(path: string): Uint8Array;
    analyzePath(path: string): { exists: boolean };
    unlink(path: string): void;
  };
  dwg_write_dxf(input: string, output: string): number;
}

/** LibreDWG's error bits from this one up are critical: the drawing could not be read. */
const CRITICAL_ERROR = 128;

const RELEASES: Record<string, string> = {
  AC1012: 'R13',
  AC1014: 'R14',
  AC1015: '2000',
  AC1018: '2004',
  AC1021: '2007',
  AC1024: '2010',
  AC1027: '2013',
  AC1032: '2018',
};

/** The size and header checks every DWG operation makes first. */
export function checkDwg(bytes: Uint8Array): void {
  if (bytes.length > CAD_SIZE_LIMIT) throw new Error('Drawing exceeds the 64 MiB limit');
  if (bytes.length < 32 || String.fromCharCode(...bytes.subarray(0, 4)) !== 'AC10') throw new Error('Invalid DWG header');
}

/** "2018 (AC1032)" for a header the library knows, else the header's own six characters. */
export function dwgVersion(bytes: Uint8Array): string {
  const code = String.fromCharCode(...bytes.subarray(0, 6));
  const release = RELEASES[code];
  return release ? `${release} (${code})` : code;
}

export function decodeDwg(library: DwgLibrary, bytes: Uint8Array): Uint8Array {
  checkDwg(bytes);
  const input = 'drawing.dwg';
  const output = 'drawing.dxf';
  try {
    library.FS.writeFile(input, bytes);
    let code: number;
    try {
      code = library.dwg_write_dxf(input, output);
    } catch (error) {
      throw new Error(`DWG read failed (${errorText(error)})`);
    }
    // lower codes are warnings (unknown classes, bad checksums): the DXF written is used
    if (code >= CRITICAL_ERROR || !library.FS.analyzePath(output).exists) throw new Error(`DWG read failed (code ${code})`);
    return library.FS.readFile(output);
  } finally {
    for (const path of [input, output]) if (library.FS.analyzePath(path).exists) library.FS.unlink(path);
  }
}
