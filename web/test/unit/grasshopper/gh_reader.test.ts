import { zlibSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { inflateDefinition, readArchive } from '../../../src/views/grasshopper/gh_archive';
import { colourText, readGrasshopper, sliderValue } from '../../../src/views/grasshopper/gh_graph';
import {
  archiveBytes,
  bounds,
  definitionFile,
  ghFile,
  guid,
  manyObjects,
  guidItem,
  objectChunk,
  paramChunk,
  textItem,
  type GhTestChunk,
} from '../../support/gh_files.ts';
import { failureOf } from '../../support/failure_of.ts';


const slider = (id: number, nick: string, value: number, digits: number, rect: [number, number, number, number]) =>
  objectChunk([guidItem('InstanceGuid', guid(id)), textItem('Name', 'Number Slider'), textItem('NickName', nick)], [
    bounds(rect),
    { name: 'Slider', items: [{ name: 'Value', item: { type: 6, value } }, { name: 'Digits', item: { type: 3, value: digits } }] },
  ]);

function sampleDefinition(): GhTestChunk {
  return definitionFile(
    [
      objectChunk([guidItem('InstanceGuid', guid(1)), textItem('Name', 'Addition'), textItem('NickName', 'A'), textItem('Description', 'Adds')], [
        bounds([0, 0, 100, 40]),
        paramChunk('param_input', 10, [0, 5, 20, 10], [], 'x'),
        paramChunk('param_output', 11, [80, 5, 20, 10], [], 'R'),
      ]),
      slider(2, 'Count', 0.5, 0, [-200, 0, 120, 20]),
      objectChunk([guidItem('InstanceGuid', guid(3)), textItem('Name', 'Series'), textItem('NickName', '')], [
        bounds([200, 0, 100, 40]),
        paramChunk('param_input', 30, [200, 10, 20, 10], [11, 2, 999]),
      ]),
      objectChunk([guidItem('InstanceGuid', guid(4)), textItem('NickName', 'Panel'), textItem('UserText', 'hello\nworld'), { name: 'Colour', item: { type: 36, value: 0xff00ff00 | 0 } }], [bounds([0, 100, 100, 50])]),
      objectChunk([guidItem('InstanceGuid', guid(5)), textItem('Text', 'Note')], [bounds([0, 200, 80, 20])]),
      objectChunk([guidItem('InstanceGuid', guid(6)), textItem('NickName', 'Core'), guidItem('ID', guid(1), 0), guidItem('ID', guid(3), 1), { name: 'Colour', item: { type: 36, value: 0x80ff0000 | 0 } }], [], 'Group'),
      objectChunk([guidItem('InstanceGuid', guid(7)), textItem('NickName', 'Gone'), guidItem('ID', guid(404), 0)], [], 'Group'),
      objectChunk([guidItem('InstanceGuid', guid(8)), textItem('NickName', 'No place')]),
    ],
    { thumbnail: Uint8Array.from([0x89, 0x50, 0x4e, 0x47]) },
  );
}

describe('the graph of a definition', () => {
  const graph = readGrasshopper(ghFile(sampleDefinition()));

  test('nodes: found groups first, then kinds and labels in file order', () => {
    expect(graph.nodes.map((node) => [node.kind, node.label])).toEqual([
      ['group', 'Core'],
      ['component', 'A'],
      ['slider', 'Count  1'],
      ['component', 'Series'],
      ['panel', 'hello\nworld'],
      ['scribble', 'Note'],
    ]);
  });

  test('a group surrounds its members, grown by 8 and by 14 more for its label', () => {
    expect(graph.nodes[0]).toMatchObject({ rect: [-8, -22, 316, 70], color: 'rgba(255,0,0,0.502)' });
  });

  test('wires run from output anchors to inputs; the deleted source is counted as missing', () => {
    expect(graph.wires).toEqual([
      { from: [100, 10], to: [200, 15] },
      { from: [-80, 10], to: [200, 15] },
    ]);
    expect(graph.missingSources).toBe(1);
  });

  test('name, version, thumbnail and bounds', () => {
    expect(graph).toMatchObject({ name: 'demo.gh', version: '1.0.7', bounds: [-200, -22, 508, 242] });
    expect(Array.from(graph.thumbnail!)).toEqual([0x89, 0x50, 0x4e, 0x47]);
    expect(graph.nodes.find((node) => node.kind === 'panel')!.color).toBe('rgba(0,255,0,1.000)');
  });
});

describe('archive values', () => {
  const itemRoot = (type: number, raw: number[]): GhTestChunk => ({ name: 'Root', items: [{ name: 'v', item: { type, raw } }] });
  const f64 = (...values: number[]) => values.flatMap((v) => [...new Uint8Array(new Float64Array([v]).buffer)]);
  const i32 = (...values: number[]) => values.flatMap((v) => [...new Uint8Array(new Int32Array([v]).buffer)]);
  const f32 = (...values: number[]) => values.flatMap((v) => [...new Uint8Array(new Float32Array([v]).buffer)]);
  const text = (value: string) => [value.length, ...new TextEncoder().encode(value)];

  test.each([
    { type: 1, raw: [2], value: true },
    { type: 2, raw: [200], value: 200 },
    { type: 3, raw: i32(-5), value: -5 },
    { type: 4, raw: [...i32(7), ...i32(0)], value: 7 },
    { type: 5, raw: f32(1.5), value: 1.5 },
    { type: 6, raw: f64(2.25), value: 2.25 },
    { type: 8, raw: [...i32(9), ...i32(0)], value: 9 },
    { type: 9, raw: Array.from({ length: 16 }, (_, i) => i), value: '03020100-0504-0706-0809-0a0b0c0d0e0f' },
    { type: 10, raw: text('héllo'.normalize()).slice(0, 1).concat([...new TextEncoder().encode('hi')]).map((v, i) => (i === 0 ? 2 : v)), value: 'hi' },
    { type: 20, raw: [...i32(2), 7, 8], value: Uint8Array.from([7, 8]) },
    { type: 21, raw: [...i32(2), ...f64(1, 2)], value: [1, 2] },
    { type: 30, raw: i32(1, 2), value: [1, 2] },
    { type: 31, raw: f32(1, 2), value: [1, 2] },
    { type: 34, raw: i32(1, 2, 3, 4), value: [1, 2, 3, 4] },
    { type: 35, raw: f32(1, 2, 3, 4), value: [1, 2, 3, 4] },
    { type: 36, raw: i32(-1), value: -1 },
    { type: 50, raw: f64(1, 2), value: [1, 2] },
    { type: 51, raw: f64(1, 2, 3), value: [1, 2, 3] },
    { type: 52, raw: f64(1, 2, 3, 4), value: [1, 2, 3, 4] },
    { type: 70, raw: f64(1, 2, 3, 4, 5, 6), value: [1, 2, 3, 4, 5, 6] },
    { type: 72, raw: f64(...Array.from({ length: 9 }, (_, i) => i)), value: Array.from({ length: 9 }, (_, i) => i) },
    { type: 73, raw: f64(...Array.from({ length: 16 }, (_, i) => i)), value: Array.from({ length: 16 }, (_, i) => i) },
    { type: 80, raw: i32(1, 0, 7), value: [1, 0, 7] },
  ])('type $type', ({ type, raw, value }) => {
    expect(readArchive(ghFile(itemRoot(type, raw))).items[0]!.value).toEqual(value);
  });

  test.each([1, 127, 128, 20_000, 300_000])('a text of %i bytes reads whole', (length) => {
    const long = 'x'.repeat(length);
    expect(readArchive(ghFile({ name: 'Root', items: [textItem('v', long)] })).items[0]!.value).toBe(long);
  });
});

describe('damaged and hostile files', () => {
  const nested = (depth: number): GhTestChunk => (depth === 1 ? { name: 'Leaf' } : { name: 'Level', chunks: [nested(depth - 1)] });
  const withRoot = (depth: number): GhTestChunk => ({ name: 'Root', chunks: depth > 1 ? [nested(depth - 1)] : [] });
  const raw = (bytes: number[]) => zlibSync(Uint8Array.from(bytes));
  const rootHeader = [4, ...new TextEncoder().encode('Root'), 0, 0, 0, 0];

  test('chunks nested 64 deep read', () => {
    expect(readArchive(ghFile(withRoot(64))).chunks).toHaveLength(1);
  });

  test.each([
    { label: 'the XML form', bytes: () => new TextEncoder().encode('<?xml version="1.0"?><Archive/>'), failure: 'ghInvalid' },
    { label: 'not zlib', bytes: () => new TextEncoder().encode('plain text'), failure: 'ghInvalid' },
    { label: 'a cut zlib stream', bytes: () => ghFile(sampleDefinition()).subarray(0, 40), failure: 'ghInvalid' },
    { label: 'nesting 65 deep', bytes: () => ghFile(withRoot(65)), failure: 'ghInvalid' },
    { label: 'a root of another name', bytes: () => ghFile({ name: 'Top' }), failure: 'ghInvalid' },
    { label: 'an unknown item type', bytes: () => ghFile({ name: 'Root', items: [{ name: 'v', item: { type: 99, raw: [0, 0, 0, 0] } }] }), failure: 'ghInvalid' },
    { label: 'a negative item count', bytes: () => raw([...rootHeader, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0]), failure: 'ghInvalid' },
    { label: 'a negative chunk count', bytes: () => raw([...rootHeader, 0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff]), failure: 'ghInvalid' },
    { label: 'a huge item count', bytes: () => raw([...rootHeader, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0]), failure: 'ghInvalid' },
    { label: 'a text length of six bytes', bytes: () => raw([0x80, 0x80, 0x80, 0x80, 0x80, 0x01]), failure: 'ghInvalid' },
    { label: 'a text longer than the data', bytes: () => raw([0xff, 0xff, 0x03, 0x41]), failure: 'ghInvalid' },
    { label: 'a definition without objects', bytes: () => ghFile(definitionFile([])), failure: 'ghEmpty' },
    {
      label: '20,001 objects',
      bytes: () => manyObjects(20_001, objectChunk([guidItem('InstanceGuid', guid(1))], [bounds([0, 0, 10, 10])])),
      failure: 'ghComplexityLimit',
    },
    { label: 'a file above 32 MiB', bytes: () => new Uint8Array(32 * 1024 * 1024 + 1), failure: 'ghSizeLimit' },
  ])('$label → $failure', { timeout: 30_000 }, ({ bytes, failure }) => {
    expect(failureOf(() => readGrasshopper(bytes()))).toBe(failure);
  });

  test('a small file that inflates past the limit stops there', () => {
    const bomb = zlibSync(new Uint8Array(2 * 1024 * 1024), { level: 9 });
    expect(failureOf(() => inflateDefinition(bomb, 256 * 1024))).toBe('ghSizeLimit');
  });

  test('20,000 objects read', { timeout: 30_000 }, () => {
    expect(readGrasshopper(manyObjects(20_000, objectChunk([guidItem('InstanceGuid', guid(1))], [bounds([0, 0, 10, 10])]))).nodes).toHaveLength(20_000);
  });

  test('the archive bytes without compression are not a definition', () => {
    expect(failureOf(() => readGrasshopper(archiveBytes(sampleDefinition())))).toBe('ghInvalid');
  });
});

describe('labels and colours', () => {
  test.each([
    { value: 0.5, digits: 0, shown: '1' },
    { value: 1.5, digits: 2, shown: '1.5' },
    { value: 2, digits: 3, shown: '2' },
    { value: 0.12345, digits: 13, shown: '0.123' },
    { value: -2.5, digits: 0, shown: '-3' },
    { value: 3.14159, digits: 4, shown: '3.1416' },
  ])('slider $value with $digits digits shows $shown', ({ value, digits, shown }) => {
    expect(sliderValue(value, digits)).toBe(shown);
  });

  test.each([
    { argb: 0xff102030, text: 'rgba(16,32,48,1.000)' },
    { argb: 0x00000000, text: 'rgba(0,0,0,0.000)' },
    { argb: 0x80ffffff | 0, text: 'rgba(255,255,255,0.502)' },
  ])('colour $argb is $text', ({ argb, text }) => {
    expect(colourText(argb)).toBe(text);
  });
});
