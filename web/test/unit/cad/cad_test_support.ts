// Shared by the CAD module tests: our WebAssembly module as built, drawings made by ezdxf, and
// ezdxf's re-reading of edited drawings.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { instantiateCadReader, type CadReaderModule } from '../../../src/workers/cad/cad_reader_module.ts';

const here = fileURLToPath(new URL('.', import.meta.url));
const webRoot = fileURLToPath(new URL('../../../', import.meta.url));
// Debian's interpreter, where python3-ezdxf is installed
const python = '/usr/bin/python3';

export async function loadCadReaderModule(): Promise<CadReaderModule> {
  execFileSync('bash', [join(webRoot, 'cad-reader/build_wasm.sh')]);
  return instantiateCadReader(readFileSync(join(webRoot, 'cad-reader/out/tiru_cad_reader.wasm')));
}

export function makeDrawings(): string {
  const folder = mkdtempSync(join(tmpdir(), 'cad-drawings-'));
  execFileSync(python, [join(here, 'make_drawings.py'), folder]);
  return folder;
}

export interface Reread {
  sameEntities: boolean;
  findingsBefore: string[];
  findingsAfter: string[];
  texts: Record<string, string | null>;
}

export function rereadWithEzdxf(pairs: { original: string; edited: string; handles: string[] }[]): Reread[] {
  const out = execFileSync(python, [join(here, 'reread_drawings.py')], {
    input: JSON.stringify(pairs),
    maxBuffer: 64 * 1024 * 1024,
  });
  return JSON.parse(out.toString('utf8')) as Reread[];
}

export function writeTemp(folder: string, name: string, bytes: Uint8Array): string {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

export interface TextRecord {
  h: string;
  k: 'text' | 'mtext' | 'attrib' | 'dim';
  v: string;
  sp: string;
  blk: string;
  tag?: string;
  o?: string;
}

/** Every .dxf file below a folder. */
export function dxfFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return dxfFiles(path);
    return name.toLowerCase().endsWith('.dxf') ? [path] : [];
  });
}
