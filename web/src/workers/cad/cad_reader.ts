// The operations of the CAD workers over both modules: our DXF text module and, for DWG only,
// the LibreDWG build (loaded on first use: its WebAssembly is large).

import type { CadReaderModule } from './cad_reader_module.ts';
import { checkDwg, decodeDwg, dwgVersion, type DwgLibrary } from './dwg_library.ts';

export interface CadReader {
  decodeDwg(bytes: Uint8Array): Promise<Uint8Array>;
  listTexts(bytes: Uint8Array, dwg: boolean): Promise<string>;
  applyTextEdits(bytes: Uint8Array, dwg: boolean, edits: readonly string[]): Promise<Uint8Array>;
}

export function cadReaderOver(dxfModule: () => Promise<CadReaderModule>, dwgLibrary: () => Promise<DwgLibrary>): CadReader {
  const toDxf = async (bytes: Uint8Array) => {
    checkDwg(bytes);
    return decodeDwg(await dwgLibrary(), bytes);
  };
  return {
    decodeDwg: toDxf,
    async listTexts(bytes, dwg) {
      const dxf = dwg ? await toDxf(bytes) : bytes;
      return (await dxfModule()).listTexts(dxf);
    },
    async applyTextEdits(bytes, dwg, edits) {
      if (dwg) {
        checkDwg(bytes);
        throw new Error(`DWG text edits are not supported: nothing here writes DWG ${dwgVersion(bytes)} in its own format`);
      }
      return (await dxfModule()).applyTextEdits(bytes, edits);
    },
  };
}
