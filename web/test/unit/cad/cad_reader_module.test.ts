import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, test } from 'vitest';
import type { CadReaderModule } from '../../../src/workers/cad/cad_reader_module.ts';
import { loadCadReaderModule, makeDrawings, rereadWithEzdxf, writeTemp, type TextRecord } from './cad_test_support.ts';

let reader: CadReaderModule;
let folder: string;
const NONE = '\u0000';

beforeAll(async () => {
  reader = await loadCadReaderModule();
  folder = makeDrawings();
}, 60_000);

const drawing = (name: string) => new Uint8Array(readFileSync(join(folder, `${name}.dxf`)));
const recordsOf = (bytes: Uint8Array) => JSON.parse(reader.listTexts(bytes)) as TextRecord[];

describe('drawings written by ezdxf', () => {
  test.each([
    ['r12', 'Plain R12', false],
    ['r2000_gbk', '中文标注', true],
    ['r2007', '中文标注', true],
    ['r2018', '中文标注', true],
  ])('%s lists every kind of text', (name, first, hasMtext) => {
    const records = recordsOf(drawing(name));
    const model = records.filter((r) => r.sp === 'model');
    expect(model[0]?.v).toBe(first);
    expect(records.find((r) => r.k === 'attrib')).toMatchObject({ tag: 'OWNER', v: 'Someone' });
    expect(records.find((r) => r.k === 'dim')).toMatchObject({ v: '3000', o: '<>' });
    expect(records.find((r) => r.sp === 'block')).toMatchObject({ blk: 'TITLE', v: 'Inside block' });
    expect(records.find((r) => r.sp === 'paper')?.v).toBe('On paper');
    expect(records.some((r) => r.k === 'mtext')).toBe(hasMtext);
    expect(records.find((r) => r.v.startsWith('Long note'))?.v.length ?? 400).toBe(400);
  });

  test('edits read back in ezdxf with the same entities and no new audit finding', () => {
    const cases = ['r12', 'r2000_gbk', 'r2007', 'r2018'].map((name) => {
      const before = drawing(name);
      const records = recordsOf(before);
      const edits: [string, string, string][] = records
        .filter((r) => r.sp !== 'block')
        .map((r) => [r.h, r.k === 'dim' ? '31.5' : `${r.v} 改 é`, r.k === 'dim' ? '31.5' : NONE]);
      const after = reader.applyTextEdits(before, edits.flat());
      const relisted = recordsOf(after);
      for (const [handle, value] of edits) expect(relisted.find((r) => r.h === handle)?.v).toBe(value);
      return { name, before, after, edits };
    });
    const checks = rereadWithEzdxf(
      cases.map(({ name, before, after, edits }) => ({
        original: writeTemp(folder, `${name}.dxf`, before),
        edited: writeTemp(folder, `${name}-edited.dxf`, after),
        handles: edits.map((e) => e[0]),
      })),
    );
    cases.forEach(({ name, edits }, i) => {
      const check = checks[i]!;
      expect(check.sameEntities, name).toBe(true);
      expect(check.findingsAfter, name).toEqual(check.findingsBefore);
      // ezdxf reports a dimension's own override, the others their new value
      for (const [handle, value, override] of edits) expect(check.texts[handle], name).toBe(override === NONE ? value : override);
    });
  }, 120_000);

  test.each(['r2000_gbk', 'r2018'])('%s: a byte diff shows only the edited values', (name) => {
    const before = drawing(name);
    const target = recordsOf(before).find((r) => r.k === 'text' && r.sp === 'model')!;
    const after = reader.applyTextEdits(before, [target.h, 'Replaced', NONE]);
    const oldLines = Buffer.from(before).toString('latin1').split('\n');
    const newLines = Buffer.from(after).toString('latin1').split('\n');
    expect(newLines.length).toBe(oldLines.length);
    const changed = oldLines.flatMap((line, i) => (line === newLines[i] ? [] : [[line, newLines[i]]]));
    expect(changed).toHaveLength(1);
    expect(changed[0]![1]).toBe('Replaced');
  });
});

describe('the module as built for WebAssembly', () => {
  const dxf = (groups: [number, string][], eol = '\n') =>
    new TextEncoder().encode(groups.map(([code, value]) => `${String(code).padStart(3)}${eol}${value}${eol}`).join(''));
  const oneText = (value: string, x = '0', y = '0') =>
    dxf([
      [0, 'SECTION'], [2, 'ENTITIES'],
      [0, 'TEXT'], [5, '2F'], [8, '0'], [10, x], [20, y], [40, '1'], [1, value],
      [0, 'ENDSEC'], [0, 'EOF'],
    ]);

  test.each([
    ['0.1', '0.1'],
    ['1e21', '1000000000000000000000'],
    ['1.5e-7', '0.00000015'],
    ['-0.0', '0'],
    ['nan', '0'],
    ['1e999', '0'],
  ])('the number %s is written %s', (stored, written) => {
    expect(reader.listTexts(oneText('t', stored))).toContain(`"x":${written},`);
  });

  test.each([
    ['quote and backslash', 'a"b\\c', '"a\\"b\\\\c"'],
    ['tab', 'a\tb', '"a\\tb"'],
    ['control character', 'a\u0001b', '"a\\u0001b"'],
    ['spaces kept', '  two  ', '"  two  "'],
    ['Chinese as is', '中文', '"中文"'],
  ])('%s', (_name, value, json) => {
    expect(reader.listTexts(oneText(value))).toContain(`"v":${json},`);
  });

  test.each([
    ['garbage', new TextEncoder().encode('not a drawing\n'), 'Invalid DXF: group code expected at line 1'],
    ['binary', new TextEncoder().encode('AutoCAD Binary DXF\r\n\u001a\u0000'), 'binary DXF is not supported'],
    ['truncated', oneText('x').subarray(0, 29), 'Invalid DXF: file ends after a group code at line 5'],
  ])('%s fails with a clear error', (_name, bytes, error) => {
    expect(() => reader.listTexts(bytes)).toThrow(error);
    expect(() => reader.applyTextEdits(bytes, [])).toThrow(error);
  });

  test.each([
    ['bad edits', ['2F', 'x'], 'bad edits'],
    ['bad handle', ['2G', 'x', NONE], 'bad handle'],
    ['one unknown handle', ['2F', 'x', NONE, '30', 'y', NONE], 'missing:1'],
  ])('%s', (_name, edits, error) => {
    expect(() => reader.applyTextEdits(oneText('t'), edits)).toThrow(error);
  });

  test('a CRLF drawing keeps its line endings', () => {
    const before = dxf([[0, 'SECTION'], [2, 'ENTITIES'], [0, 'TEXT'], [5, '2F'], [1, 'old'], [0, 'ENDSEC'], [0, 'EOF']], '\r\n');
    const after = new TextDecoder().decode(reader.applyTextEdits(before, ['2F', '新', NONE]));
    expect(after).toBe(new TextDecoder().decode(before).replace('\r\nold\r\n', '\r\n\\U+65B0\r\n'));
  });

  test('the module survives many calls', () => {
    const bytes = oneText('x'.repeat(10_000));
    for (let i = 0; i < 200; i++) expect(reader.applyTextEdits(bytes, ['2F', 'y', NONE]).length).toBeLessThan(bytes.length);
  });
});
