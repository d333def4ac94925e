// The CAD workers' modules as page assets: ours (small, always) and LibreDWG's (only for DWG).

import readerWasmUrl from '../../../cad-reader/out/tiru_cad_reader.wasm?url';
import dwgWasmUrl from 'libredwg-raw/libredwg-web.wasm?url';
import { cadReaderOver, type CadReader } from './cad_reader.ts';
import { instantiateCadReader } from './cad_reader_module.ts';

async function loadDxfModule() {
  const response = await fetch(readerWasmUrl);
  if (!response.ok) throw new Error(`The CAD text module could not be loaded (${response.status})`);
  return instantiateCadReader(await response.arrayBuffer());
}

async function loadDwgLibrary() {
  const { default: createModule } = await import('libredwg-raw/libredwg-web.js');
  return createModule({ locateFile: () => dwgWasmUrl });
}

export function browserCadReader(): CadReader {
  return cadReaderOver(loadDxfModule, loadDwgLibrary);
}
