import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { beforeAll, expect, test } from 'vitest';
import type { CadReaderModule } from '../../src/workers/cad/cad_reader_module.ts';
import { dxfFiles, loadCadReaderModule, rereadWithEzdxf, writeTemp, type TextRecord } from '../unit/cad/cad_test_support.ts';

// librecad-data's part library and assimp-testmodels' DXF models (Debian packages)
const CORPORA = ['/usr/share/librecad/library', '/usr/share/assimp/models/DXF'];
const NONE = '\u0000';

let reader: CadReaderModule;
beforeAll(async () => {
  reader = await loadCadReaderModule();
});

test('every outside drawing lists, and an edit of its first text reads back in ezdxf', () => {
  const files = CORPORA.flatMap(dxfFiles);
  expect(files.length).toBeGreaterThan(0);
  const scratch = mkdtempSync(join(tmpdir(), 'cad-corpus-'));
  const failures: string[] = [];
  const pairs: { original: string; edited: string; handles: string[]; value: string }[] = [];
  files.forEach((path, i) => {
    const bytes = new Uint8Array(readFileSync(path));
    let records: TextRecord[];
    try {
      records = JSON.parse(reader.listTexts(bytes)) as TextRecord[];
    } catch (error) {
      failures.push(`${path}: ${(error as Error).message}`);
      return;
    }
    const first = records[0];
    if (!first) return;
    const value = `${first.v} edited`;
    const override = first.k === 'dim' ? value : NONE;
    const edited = reader.applyTextEdits(bytes, [first.h, value, override]);
    pairs.push({ original: path, edited: writeTemp(scratch, `${i}-${basename(path)}`, edited), handles: [first.h], value });
  });
  expect(failures).toEqual([]);
  const checks = rereadWithEzdxf(pairs);
  console.log(`${files.length} drawings listed, ${pairs.length} edited, ${checks.filter((c) => 'originalUnreadable' in c).length} unreadable in ezdxf`);
  const wrong = checks.flatMap((check, i) => {
    const pair = pairs[i]!;
    if ('originalUnreadable' in check) return [];
    const ok =
      check.sameEntities && JSON.stringify(check.findingsAfter) === JSON.stringify(check.findingsBefore) && check.texts[pair.handles[0]!] === pair.value;
    return ok ? [] : [`${pair.original}: ${JSON.stringify(check)}`];
  });
  expect(wrong).toEqual([]);
});
