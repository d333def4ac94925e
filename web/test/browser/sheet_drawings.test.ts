import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, test } from 'vitest';
import type { ChartModel } from '../../src/views/sheet/fidelity/fidelity_model';
import { PICTURE_BYTES, pictureXml, sheetWithDrawing, twoCellAnchor, xlsx } from '../support/xlsx_files';
import { useBundledHarness } from '../support/reader_bundle_setup';

// The drawing layer and the analysis's worker as the build ships them, in Chromium.
const BUNDLE = '/__sheet/';

type Entry = typeof import('../sheet_fidelity_entry.ts');
declare global {
  interface Window {
    sheet: Entry;
  }
}

const bundle = useBundledHarness('sheet-drawings', { sheet_fidelity_entry: 'test/sheet_fidelity_entry.ts' }, BUNDLE);
let page: Page;

beforeAll(async () => {
  page = await bundle.openWithEntry('sheet_fidelity_entry', 'sheet');
  // The bundle's style sheets, as the page would carry them.
  for (const file of await readdir(join(bundle.outDir, 'assets'))) {
    if (file.endsWith('.css')) await page.addStyleTag({ content: await readFile(join(bundle.outDir, 'assets', file), 'utf8') });
  }
}, 300_000);

interface SvgElementFacts {
  tag: string;
  attributes: Record<string, string>;
  text: string;
}

// The chart's SVG elements after the layer drew it, in document order.
async function drawnChart(chart: ChartModel): Promise<SvgElementFacts[]> {
  return page.evaluate((model) => {
    const host = document.createElement('div');
    document.body.append(host);
    window.sheet.mountDrawings(host, [{ kind: 'chart', id: 'S:0', name: 'c', x: 0, y: 0, width: 600, height: 340, zIndex: 0, chart: model }]);
    const svg = host.querySelector('svg')!;
    const facts = [...svg.children].map((element) => ({
      tag: element.tagName,
      attributes: Object.fromEntries([...element.attributes].map((attribute) => [attribute.name, attribute.value])),
      text: element.textContent ?? '',
    }));
    host.remove();
    return facts;
  }, chart);
}

const kinds = (facts: SvgElementFacts[]) => {
  const counts: Record<string, number> = {};
  for (const fact of facts) counts[fact.tag] = (counts[fact.tag] ?? 0) + 1;
  return counts;
};
const pick = (facts: SvgElementFacts[], tag: string, names: string[]) =>
  facts.filter((fact) => fact.tag === tag).map((fact) => names.map((name) => fact.attributes[name]));
const one = (name: string, categories: string[], values: number[]) => ({ name, categories, values });

describe('charts are drawn as a 600 × 340 SVG', () => {
  test('a column chart: grid, zero line, one column per value in a 72 % group, the legend', async () => {
    const facts = await drawnChart({ type: 'column', title: 'Sales', series: [one('Income', ['a', 'b'], [2, 4])] });
    expect(kinds(facts)).toEqual({ text: 2, line: 6, rect: 3 });
    expect(facts[0]).toMatchObject({ tag: 'text', text: 'Sales', attributes: { x: '300', 'text-anchor': 'middle', 'font-size': '16', 'font-weight': 'bold' } });
    expect(pick(facts, 'line', ['y1']).flat()).toEqual(['294', '231.5', '169', '106.5', '44', '294']);
    expect(pick(facts, 'rect', ['x', 'y', 'width', 'height', 'fill']).slice(0, 2)).toEqual([
      ['89', '169', '180', '125', '#4472C4'],
      ['339', '44', '180', '250', '#4472C4'],
    ]);
  });

  test('a bar chart lays one horizontal bar per value and its grid across', async () => {
    const facts = await drawnChart({ type: 'bar', title: 'B', series: [one('s', ['a', 'b'], [2, 4])] });
    expect(pick(facts, 'line', ['x1']).flat()).toEqual(['54', '179', '304', '429', '554', '54']);
    expect(pick(facts, 'rect', ['x', 'y', 'width', 'height']).slice(0, 2)).toEqual([
      ['54', '61.5', '250', '90'],
      ['54', '186.5', '500', '90'],
    ]);
  });

  test('a column below zero hangs from the zero line', async () => {
    const facts = await drawnChart({ type: 'column', title: 'C', series: [one('s', ['a', 'b'], [-2, 2])] });
    expect(pick(facts, 'line', ['y1']).at(-1)).toEqual(['169']);
    expect(pick(facts, 'rect', ['y', 'height']).slice(0, 2)).toEqual([
      ['169', '125'],
      ['44', '125'],
    ]);
  });

  test('a line chart: a 3 px line with a 3.5 px dot per point', async () => {
    const facts = await drawnChart({ type: 'line', title: 'L', series: [one('s', ['a', 'b'], [0, 10])] });
    expect(kinds(facts)).toEqual({ text: 2, line: 6, polyline: 1, circle: 2, rect: 1 });
    expect(pick(facts, 'polyline', ['points', 'stroke-width'])).toEqual([['179,294 429,44', '3']]);
    expect(pick(facts, 'circle', ['cx', 'cy', 'r'])).toEqual([
      ['179', '294', '3.5'],
      ['429', '44', '3.5'],
    ]);
  });

  test('an area chart fills down to the zero line at 20 %', async () => {
    const facts = await drawnChart({ type: 'area', title: 'A', series: [one('s', ['a', 'b'], [0, 10])] });
    expect(pick(facts, 'path', ['d', 'fill-opacity'])).toEqual([['M179,294 L179,294 L429,44 L429,294 Z', '0.2']]);
  });

  test('a pie chart: the first series clockwise from the top, negative values left out', async () => {
    const facts = await drawnChart({ type: 'pie', title: 'P', series: [one('s', ['a', 'b', 'c', 'd'], [1, 1, -4, 2]), one('t', [], [9])] });
    expect(kinds(facts)).toEqual({ text: 3, path: 3, rect: 2 });
    expect(pick(facts, 'path', ['d', 'fill'])).toEqual([
      ['M230,180 L230,70 A110,110 0 0 1 340,180 Z', '#4472C4'],
      ['M230,180 L340,180 A110,110 0 0 1 230,290 Z', '#ED7D31'],
      ['M230,180 L230,290 A110,110 0 0 1 230,70 Z', '#FFC000'],
    ]);
  });

  test('a pie of one value is a whole circle', async () => {
    const facts = await drawnChart({ type: 'pie', title: 'P', series: [one('s', ['a'], [-1, 3])] });
    expect(pick(facts, 'circle', ['cx', 'cy', 'r'])).toEqual([['230', '180', '110']]);
  });

  test('a scatter chart places points at their numeric x', async () => {
    const facts = await drawnChart({ type: 'scatter', title: 'S', series: [one('s', ['1', '3', '2'], [5, 10, 0])] });
    expect(pick(facts, 'circle', ['cx', 'cy'])).toEqual([
      ['54', '169'],
      ['554', '44'],
      ['304', '294'],
    ]);
  });

  test('the legend shows at most six series, names cut to 10 characters, own colours first', async () => {
    const series = Array.from({ length: 8 }, (_, i) => ({ ...one(`Series number ${i}`, ['a'], [i + 1]), ...(i === 1 ? { color: '#123456' } : {}) }));
    const facts = await drawnChart({ type: 'column', title: 'Many', series });
    const legend = facts.filter((fact) => fact.attributes.y === '322');
    expect(legend.map((fact) => fact.text)).toEqual(Array(6).fill('Series num'));
    const swatches = facts.filter((fact) => fact.tag === 'rect' && fact.attributes.y === '313').map((fact) => fact.attributes.fill);
    expect(swatches).toEqual(['#4472C4', '#123456', '#A5A5A5', '#FFC000', '#5B9BD5', '#70AD47']);
  });
});

test('images, shapes and charts sit at their place plus the table padding, above the table, taking no pointer events', async () => {
  const facts = await page.evaluate(() => {
    const host = document.createElement('div');
    document.body.append(host);
    window.sheet.mountDrawings(host, [
      { kind: 'image', id: 'S:0', name: 'pic', x: 10, y: 20, width: 30, height: 40, zIndex: 0, bytes: new Uint8Array(), mime: 'image/png', url: 'data:image/png;base64,', mediaPath: 'xl/media/a.png' },
      { kind: 'shape', id: 'S:1', name: 'box', x: 0, y: 0, width: 100, height: 50, zIndex: 1, text: 'a\nb', fill: '#FF0000', border: '#000000', borderWidth: 2, radius: 12 },
    ]);
    const layer = host.firstElementChild as HTMLElement;
    const [image, shape] = [...layer.children] as HTMLElement[];
    const style = getComputedStyle(shape!);
    const result = {
      pointerEvents: getComputedStyle(layer).pointerEvents,
      image: [image!.tagName, image!.style.left, image!.style.top, image!.style.width, image!.style.height],
      shape: [shape!.style.left, shape!.style.zIndex, shape!.textContent, style.whiteSpace, style.borderTopWidth, style.borderTopLeftRadius, style.paddingTop, style.backgroundColor],
    };
    host.remove();
    return result;
  });
  expect(facts).toEqual({
    pointerEvents: 'none',
    image: ['IMG', '26px', '36px', '30px', '40px'],
    shape: ['16px', '1', 'a\nb', 'pre-wrap', '2px', '12px', '8px', 'rgb(255, 0, 0)'],
  });
});

describe('the analysis in its worker', () => {
  const twice = twoCellAnchor([0, 0], [1, 1], pictureXml('rP')) + twoCellAnchor([2, 2], [3, 3], pictureXml('rP'));
  const parts = sheetWithDrawing(twice, { rP: ['image', '../media/image1.png'] });
  const bytes = xlsx({ ...parts, members: { ...parts.members, 'xl/media/image1.png': PICTURE_BYTES, 'xl/media/image2.png': PICTURE_BYTES } });

  test.each([
    ['pictures come back with their bytes', false, [[8, ''], [8, ''], [8, '']]],
    ['with an office URL function no picture bytes are read', true, [[0, 'office:xl/media/image1.png'], [0, 'office:xl/media/image1.png'], [0, 'office:xl/media/image2.png']]],
  ])('%s', async (_name, withUrls, expected) => {
    const answer = await page.evaluate(
      async ([data, urls]) => {
        const input = Uint8Array.from(atob(data as string), (c) => c.charCodeAt(0));
        const model = await window.sheet.analyseWorkbookInWorker(input, urls ? { mediaUrl: (member) => `office:${member}` } : {});
        const images = [...model.sheets.Sheet1!.drawings, ...model.unplacedImages] as { bytes: Uint8Array; url: string }[];
        return { images: images.map((image) => [image.bytes.length, image.url]), inputDetached: input.byteLength === 0, shared: images[0]!.bytes === images[1]!.bytes };
      },
      [Buffer.from(bytes).toString('base64'), withUrls] as const,
    );
    expect(answer).toEqual({ images: expected, inputDetached: true, shared: true });
  });

  test('a limit of the package comes back as its text', async () => {
    const text = await page.evaluate(async () =>
      window.sheet.analyseWorkbookInWorker(Uint8Array.from([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1, 0, 0])).then(
        () => 'analysed',
        (error: Error) => error.message,
      ),
    );
    expect(text).toBe('workbook is encrypted or not an OOXML package');
  });

  test('an aborted analysis ends its worker with the abort reason', async () => {
    const text = await page.evaluate(async (data) => {
      const stop = new AbortController();
      const running = window.sheet.analyseWorkbookInWorker(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)), { signal: stop.signal });
      stop.abort(new Error('closed'));
      return running.then(
        () => 'analysed',
        (error: Error) => error.message,
      );
    }, Buffer.from(bytes).toString('base64'));
    expect(text).toBe('closed');
  });
});
