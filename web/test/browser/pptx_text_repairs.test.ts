import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { strFromU8, unzipSync } from 'fflate';
import { bundleForPage } from '../page_bundle.ts';
import { deck, editShape, effectsDeck, withMembers } from '../support/pptx_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { writeFakeFile } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const stage = (page: Page) => page.locator('[data-tiru-view="PptxView"]');
const host = (page: Page) => page.locator('.tiru-pptx-host');

async function openDeck(bytes: Uint8Array): Promise<Page> {
  const { page } = await harness.openPage('/');
  await writeFakeFile(page, '/docs/repairs.pptx', bytes);
  await page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), '/docs/repairs.pptx');
  await expect.poll(() => stage(page).getAttribute('data-tiru-pptx-state'), { timeout: 20_000 }).toBe('drawn');
  return page;
}

// The drawn run holding `text`: its inline font list, colour and width, and its width in `family`.
const run = (page: Page, text: string, family: string) =>
  page.evaluate(
    ([wanted, other]) => {
      const span = [...document.querySelectorAll<HTMLElement>('.text-wrapper span')].find((element) => element.textContent === wanted)!;
      const probe = span.cloneNode(true) as HTMLElement;
      probe.style.fontFamily = `"${other}"`;
      span.after(probe);
      const result = { fontFamily: span.style.fontFamily, color: getComputedStyle(span).color, width: span.getBoundingClientRect().width, widthIn: probe.getBoundingClientRect().width };
      probe.remove();
      return result;
    },
    [text, family],
  );

test('a missing Calibri run is drawn in DM Sans and reported missing, and a scheme colour is restored', async () => {
  const drawn = await deck((slide) => {
    slide.addText('Calibri wide WWW text', { x: 0.5, y: 0.5, w: 9, h: 1, fontFace: 'Calibri' });
    slide.addText('Accent run', { x: 0.5, y: 2, w: 9, h: 1, color: 'FF0000' });
  });
  const slide = strFromU8(unzipSync(drawn)['ppt/slides/slide1.xml']!);
  const accent = slide.replace(/<a:srgbClr val="FF0000"\s*\/>|<a:srgbClr val="FF0000">\s*<\/a:srgbClr>/, '<a:schemeClr val="accent1"><a:lumMod val="75000"/><a:lumOff val="25000"/></a:schemeClr>');
  expect(accent).not.toBe(slide);
  const page = await openDeck(withMembers(drawn, { 'ppt/slides/slide1.xml': accent }));
  const calibri = await run(page, 'Calibri wide WWW text', 'DM Sans');
  expect(calibri.fontFamily).toBe('Calibri, "DM Sans"');
  await expect.poll(async () => (await run(page, 'Calibri wide WWW text', 'DM Sans')).width).toBeCloseTo(calibri.widthIn, 1);
  await expect.poll(async () => JSON.parse((await host(page).getAttribute('data-tiru-pptx-font-audit')) ?? 'null')?.missingDetails).toContainEqual({
    family: 'Calibri',
    status: 'system-font-not-installed',
    reason: 'exact-system-font-not-installed',
  });
  expect((await run(page, 'Accent run', 'DM Sans')).color).toBe('rgb(115, 149, 211)');
});

// Whether the drawn shape at `left` px carries its shadow, and the shadow's offsets [dx, dy].
const shadowOffsets = (page: Page, left: number) =>
  page.evaluate((wantedLeft) => {
    const box = [...document.querySelectorAll<HTMLElement>('.slide-wrapper > .shape-wrapper')].find((element) => Math.abs(parseFloat(element.style.left) - wantedLeft) < 1)!;
    const filter = box.querySelector('svg')?.style.filter ?? '';
    // Chromium writes the colour first.
    const match = /drop-shadow\((?:rgba?\([^)]*\) )?(-?[\d.]+)px (-?[\d.]+)px/.exec(filter);
    return { marked: box.hasAttribute('data-pptx-outer-shadow'), offsets: match ? [Number(match[1]), Number(match[2])] : null };
  }, left);

test('a 45 degree shadow on a 30 degree shape is drawn at 15 degrees, or at 45 with rotWithShape', async () => {
  // pptxgenjs converts the options it is given in place: each shape gets its own.
  const shadow = () => ({ type: 'outer' as const, angle: 45, blur: 3, offset: 10, color: '000000', opacity: 0.5 });
  const drawn = await deck((slide) => {
    slide.addShape('rect', { x: 1, y: 1, w: 2, h: 1, fill: { color: '4472C4' }, rotate: 30, shadow: shadow() });
    slide.addShape('rect', { x: 5, y: 1, w: 2, h: 1, fill: { color: '4472C4' }, rotate: 30, shadow: shadow() });
  });
  const slide = strFromU8(unzipSync(drawn)['ppt/slides/slide1.xml']!);
  // The second shape's shadow turns with it.
  let seen = 0;
  const turned = slide.replace(/<a:outerShdw\b([^>]*?)rotWithShape="0"/g, (whole, attrs: string) => (++seen === 2 ? `<a:outerShdw${attrs}rotWithShape="1"` : whole));
  expect(seen).toBe(2);
  const page = await openDeck(withMembers(drawn, { 'ppt/slides/slide1.xml': turned }));
  const fixed = await shadowOffsets(page, 72);
  const turning = await shadowOffsets(page, 360);
  expect(fixed.marked && turning.marked).toBe(true);
  const degrees = ([dx, dy]: number[]) => (Math.atan2(dy!, dx!) * 180) / Math.PI;
  expect(degrees(fixed.offsets!)).toBeCloseTo(15, 1);
  expect(degrees(turning.offsets!)).toBeCloseTo(45, 1);
});

test('body properties, a cached slide number, a refused script link and a centred reflection are drawn', async () => {
  const drawn = await deck((slide) => {
    slide.addText('Vertical words', { x: 0.5, y: 0.5, w: 1, h: 3 });
    slide.addText('Column words run on', { x: 2, y: 0.5, w: 3, h: 1 });
    slide.addText('Centred', { x: 2, y: 2, w: 3, h: 1 });
    slide.addText('NUMBER', { x: 2, y: 3.5, w: 1, h: 0.5 });
    slide.addText('Script link', { x: 6, y: 0.5, w: 3, h: 1, hyperlink: { url: 'https://example.com/' } });
    slide.addShape('rect', { x: 6, y: 2.5, w: 2, h: 1, fill: { color: '4472C4' } });
  });
  const members = unzipSync(drawn);
  let slide = strFromU8(members['ppt/slides/slide1.xml']!);
  const body = (attrs: string) => (shape: string) => shape.replace('<a:bodyPr wrap="square" rtlCol="0"', `<a:bodyPr wrap="square" ${attrs}`);
  slide = editShape(slide, 0, body('vert="vert" rtlCol="0"'));
  slide = editShape(slide, 1, body('numCol="2" spcCol="254000" rtlCol="1"'));
  slide = editShape(slide, 2, body('anchorCtr="1" rtlCol="0"'));
  slide = editShape(slide, 3, (shape) => shape.replace(/<a:r>.*?<a:t>NUMBER<\/a:t><\/a:r>/, '<a:fld id="{5E0E5E2B-1F0A-4C3B-8F43-2B7C39D5E0AA}" type="slidenum"><a:rPr lang="en-US"/><a:t>7</a:t></a:fld>'));
  slide = editShape(slide, 5, (shape) => shape.replace('</p:spPr>', '<a:effectLst><a:reflection algn="ctr" sy="-100000" endPos="50000"/></a:effectLst></p:spPr>'));
  const rels = strFromU8(members['ppt/slides/_rels/slide1.xml.rels']!).replace('Target="https://example.com/"', 'Target="javascript:alert(1)"');
  const page = await openDeck(withMembers(drawn, { 'ppt/slides/slide1.xml': slide, 'ppt/slides/_rels/slide1.xml.rels': rels }));
  const seen = await page.evaluate(() => {
    const wrapperOf = (text: string) => [...document.querySelectorAll<HTMLElement>('.slide-wrapper > .shape-wrapper > .text-wrapper')].find((element) => element.textContent?.includes(text))!;
    const vertical = getComputedStyle(wrapperOf('Vertical'));
    const columns = getComputedStyle(wrapperOf('Column'));
    const centred = wrapperOf('Centred');
    const field = document.querySelector<HTMLElement>('.slide-wrapper [data-pptx-cached-field]');
    const link = [...document.querySelectorAll('.slide-wrapper .text-wrapper p > *')].find((element) => element.textContent === 'Script link')!;
    const layer = document.querySelector<HTMLElement>('.slide-wrapper > [data-pptx-reflection-layer]');
    return {
      vertical: vertical.writingMode,
      columns: [columns.columnCount, columns.columnGap, columns.direction],
      centred: [centred.style.width, centred.style.transform.includes('translateX(-50%)'), centred.hasAttribute('data-pptx-anchor-center')],
      field: field && [field.textContent, field.dataset.pptxCachedField],
      link: [link.tagName, document.querySelectorAll('a[href^="javascript"]').length],
      reflection: layer && [getComputedStyle(layer).transformOrigin, layer.getAttribute('aria-hidden'), (layer.nextElementSibling as HTMLElement).hasAttribute('data-pptx-reflection')],
    };
  });
  expect(seen).toEqual({
    vertical: 'vertical-rl',
    columns: ['2', '20px', 'rtl'],
    centred: ['max-content', true, true],
    field: ['7', 'slidenum'],
    link: ['SPAN', 0],
    // The centre of the 144 × 72 shape.
    reflection: ['72px 36px', 'true', true],
  });
});

// What a bare page holds once `drawnBare` has drawn a deck into it.
interface BarePage {
  drawnDeck: {
    api: { repairText: Function; repairEffects: Function };
    host: HTMLElement;
    presentation: unknown;
    links: unknown[];
  };
}

// The deck drawn by pptx-preview alone into a bare page, with the repair passes at hand and not yet run.
async function drawnBare(bytes: Uint8Array): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.addScriptTag({ content: await bundleForPage('test/support/pptx_repairs_page.ts', 'PptxRepairs') });
  await page.evaluate(async (data) => {
    type Api = BarePage['drawnDeck']['api'] & { init: Function; sanitisePackage: Function; convertMetafilesHere: Function; openPackage: Function; readHyperlinkRelationships: Function };
    const api = (window as unknown as { PptxRepairs: Api }).PptxRepairs;
    const links = api.readHyperlinkRelationships(api.openPackage(Uint8Array.from(data)));
    const { bytes: drawable } = await api.sanitisePackage(Uint8Array.from(data), async (metafiles: unknown) => api.convertMetafilesHere(metafiles));
    const host = document.createElement('div');
    document.body.replaceChildren(host);
    const previewer = api.init(host, { width: 960, height: 540, mode: 'list' });
    await previewer.preview(drawable.slice().buffer);
    (window as unknown as BarePage).drawnDeck = { api, host, presentation: previewer.pptx, links };
  }, [...bytes]);
  return page;
}

test('a shape 0.4 px off its model is repaired and one 0.6 px off is not', async () => {
  const shadow = () => ({ type: 'outer' as const, angle: 45, blur: 3, offset: 6, color: '000000', opacity: 0.5 });
  const page = await drawnBare(
    await deck((slide) => {
      slide.addShape('rect', { x: 1, y: 1, w: 2, h: 1, fill: { color: '4472C4' }, shadow: shadow() });
      slide.addShape('rect', { x: 5, y: 1, w: 2, h: 1, fill: { color: '4472C4' }, shadow: shadow() });
    }),
  );
  const seen = await page.evaluate(() => {
    const { api, host, presentation } = (window as unknown as BarePage).drawnDeck;
    const [near, far] = host.querySelectorAll<HTMLElement>('.slide-wrapper > .shape-wrapper');
    near!.style.left = `${parseFloat(near!.style.left) + 0.4}px`;
    far!.style.top = `${parseFloat(far!.style.top) + 0.6}px`;
    const counters = api.repairEffects(host, presentation);
    return { counters, marked: [near!, far!].map((box) => box.hasAttribute('data-pptx-outer-shadow')) };
  });
  expect(seen.marked).toEqual([true, false]);
  expect(seen.counters).toMatchObject({ outerShadows: 1, unmatchedNodes: 1 });
});

test('running both passes twice over a drawn deck leaves its HTML unchanged the second time', async () => {
  const drawn = await effectsDeck((slide) => {
    const runs = ['Numbered bold ', 'spaced ', 'linked'].map((text, n) => ({
      text,
      options: { bold: n === 0, charSpacing: n === 1 ? 3 : undefined, color: 'C00000', fontFace: n === 2 ? 'Calibri' : 'Arial', bullet: n === 0 ? { type: 'number' as const, numberStartAt: 5 } : undefined, hyperlink: n === 2 ? { url: 'https://example.com/' } : undefined },
    }));
    slide.addText(runs, { x: 0.5, y: 0.5, w: 6, h: 2, fontSize: 14, lineSpacing: 20, paraSpaceBefore: 6, align: 'justify' });
    slide.addText('Vertical', { x: 7, y: 0.5, w: 1, h: 3, vert: 'vert' });
  });
  // One run's colour is the placeholder colour darkened: a second run must not darken it again.
  const second = strFromU8(unzipSync(drawn)['ppt/slides/slide2.xml']!);
  const placeholder = second.replace(/<a:srgbClr val="C00000"\s*\/>|<a:srgbClr val="C00000">\s*<\/a:srgbClr>/, '<a:schemeClr val="phClr"><a:lumMod val="50000"/></a:schemeClr>');
  expect(placeholder).not.toBe(second);
  const bytes = withMembers(drawn, { 'ppt/slides/slide2.xml': placeholder });
  const page = await drawnBare(bytes);
  const seen = await page.evaluate(() => {
    const { api, host, presentation, links } = (window as unknown as BarePage).drawnDeck;
    const counters = { text: api.repairText(host, presentation, links), effects: api.repairEffects(host, presentation) };
    const once = host.innerHTML;
    api.repairText(host, presentation, links);
    api.repairEffects(host, presentation);
    const twice = host.innerHTML;
    const at = [...once].findIndex((character, i) => twice[i] !== character);
    return { counters, changed: once === twice ? null : once.slice(Math.max(0, at - 200), at + 200) };
  });
  expect(seen.counters.effects).toMatchObject({ outerShadows: 1, glows: 1, softEdges: 1, innerShadows: 1, reflections: 1 });
  expect(seen.counters.text).toMatchObject({ hyperlinkRuns: 1 });
  expect(seen.counters.text.fontFamilyRuns).toBeGreaterThan(0);
  expect(seen.changed).toBeNull();
});
