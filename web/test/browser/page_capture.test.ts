import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { bundleForPage } from '../page_bundle.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

type Capture = typeof import('../capture_entry.ts');
declare global {
  interface Window {
    TiruCapture: Capture;
    // Size of a captured image and the colour of one of its pixels.
    imageFacts(uri: string, x?: number, y?: number): Promise<{ width: number; height: number; pixel: number[] }>;
  }
}

let harness: BrowserHarness;
let captureScript: string;

beforeAll(async () => {
  [harness, captureScript] = await Promise.all([startBrowserHarness(), bundleForPage('test/capture_entry.ts', 'TiruCapture')]);
});

afterAll(async () => {
  await harness?.close();
});

async function pageWith(html: string): Promise<Page> {
  // A blank page, so that the application's own page stays out of the way.
  const { page } = await harness.openPage('/');
  await page.goto('about:blank');
  await page.setContent(html);
  await page.addScriptTag({ content: captureScript });
  await page.evaluate(() => {
    window.imageFacts = async (uri, x = 0, y = 0) => {
      const image = new Image();
      image.src = uri;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      return { width: image.naturalWidth, height: image.naturalHeight, pixel: [...context.getImageData(x, y, 1, 1).data] };
    };
  });
  return page;
}

test.each([
  [2880, 100, 1440, 50],
  [1, 1, 1, 1],
])('a %i × %i canvas is captured at %i × %i', async (width, height, w, h) => {
  const page = await pageWith('<div id="root"></div>');
  const facts = await page.evaluate(([width, height]) => {
    const canvas = document.createElement('canvas');
    canvas.width = width!;
    canvas.height = height!;
    return window.imageFacts(window.TiruCapture.captureCanvas(canvas));
  }, [width, height]);
  expect(facts).toMatchObject({ width: w, height: h, pixel: [0xf3, 0xf2, 0xee, 255] });
});

test('a canvas that never rendered cannot be captured', async () => {
  const page = await pageWith('<div id="root"></div>');
  const error = await page.evaluate(() => {
    try {
      window.TiruCapture.captureCanvas(Object.assign(document.createElement('canvas'), { width: 0 }));
      return null;
    } catch (e) {
      return (e as Error).message;
    }
  });
  expect(error).toBe('Viewer has no rendered canvas');
});

test.each([
  [300, 20, 300, 20],
  [2000, 20, 1440, 14],
])('a lone %i × %i image shown 50 px wide captures at %i × %i', async (width, height, w, h) => {
  const page = await pageWith('<div id="root"><div id="doc"> <img style="width:50px"> </div></div>');
  const facts = await page.evaluate(async ([width, height]) => {
    const source = Object.assign(document.createElement('canvas'), { width: width!, height: height! });
    const image = document.querySelector('img')!;
    image.src = source.toDataURL();
    await image.decode();
    return window.imageFacts(await window.TiruCapture.captureElement(document.getElementById('doc')!));
  }, [width, height]);
  expect(facts).toMatchObject({ width: w, height: h });
});

test('an image that has not loaded is refused', async () => {
  const page = await pageWith('<div id="root"><div id="doc"><img></div></div>');
  await expect(page.evaluate(() => window.TiruCapture.captureElement(document.getElementById('doc')!))).rejects.toThrow(
    'Image is still loading or failed',
  );
});

test('a selection in a narrow table cell takes the nearest ancestor of at least 120 × 40 px', async () => {
  const page = await pageWith(`<div id="root"><section id="area" style="width:400px;height:200px">
    <table style="border-collapse:collapse"><tr><td id="cell" style="width:100px">cell words</td></tr></table></section></div>`);
  const scopes = await page.evaluate(() => {
    const scopeId = (scope: 'full' | 'selection') => window.TiruCapture.captureScope(scope)?.id;
    const unselected = scopeId('selection');
    const text = document.getElementById('cell')!.firstChild!;
    getSelection()!.setBaseAndExtent(text, 0, text, 4);
    return { none: unselected, selected: scopeId('selection'), whole: scopeId('full') };
  });
  expect(scopes).toEqual({ none: 'root', selected: 'area', whole: 'root' });
});

test('a document in an embedded frame is captured from the frame body for both scopes', async () => {
  const page = await pageWith('<div id="root"><iframe srcdoc="<p>framed page</p>"></iframe></div>');
  await page.frameLocator('iframe').locator('p').waitFor();
  const bodies = await page.evaluate(() =>
    (['full', 'selection'] as const).map((scope) => window.TiruCapture.captureScope(scope)!.textContent),
  );
  expect(bodies).toEqual(['framed page', 'framed page']);
});

test('an oklch border is painted as its rgba equivalent', async () => {
  const page = await pageWith(`<div id="root"><div id="box" style="width:120px;height:60px;background:#fff;
    border:20px solid oklch(0.63 0.26 29)">x</div></div>`);
  const { inline, pixel } = await page.evaluate(async () => {
    const box = document.getElementById('box')!;
    const uri = await window.TiruCapture.captureElement(box);
    const clone = document.createElement('div');
    clone.style.border = getComputedStyle(box).border;
    document.body.append(clone);
    window.TiruCapture.flattenColours(document, clone);
    return {
      inline: [clone.style.getPropertyValue('border-left-color'), clone.style.getPropertyPriority('border-left-color')],
      pixel: (await window.imageFacts(uri, 5, 50)).pixel,
    };
  });
  // The style serialises the rgba() it was given as rgb() when opaque.
  expect(inline).toEqual([expect.stringMatching(/^rgb\(\d+, \d+, \d+\)$/), 'important']);
  const painted = inline[0]!.match(/\d+/g)!.map(Number);
  const difference = Math.max(...painted.map((value, i) => Math.abs(value - pixel[i]!)));
  expect(difference).toBeLessThanOrEqual(2);
});

test('the page screenshot leaves out the agent panel and is at most 1,200 px wide', async () => {
  const page = await pageWith(`<div id="root" style="width:1600px;height:300px;background:#123456">
    <div class="tiru-agent-panel" style="width:1600px;height:300px;background:#ff0000"></div></div>`);
  await page.setViewportSize({ width: 1700, height: 400 });
  const facts = await page.evaluate(async () => {
    const uri = await window.TiruCapture.pageScreenshot();
    return { jpeg: uri.startsWith('data:image/jpeg'), ...(await window.imageFacts(uri, 10, 10)) };
  });
  expect(facts).toMatchObject({ jpeg: true, width: 1200, height: 225 });
  expect(facts.pixel[0]).toBeLessThan(60);
});

test('the active viewer of the open file captures itself', async () => {
  const page = await pageWith('<div id="root">text</div>');
  const shots = await page.evaluate(async () => {
    const unregister = window.TiruCapture.registerActiveViewer({ path: '/m.glb', capture: async () => 'data:viewer', inspect: () => null, act: async () => null });
    const own = await window.TiruCapture.pageScreenshot('/m.glb');
    const other = await window.TiruCapture.pageScreenshot('/other.glb');
    unregister();
    return [own, other.slice(0, 15)];
  });
  expect(shots).toEqual(['data:viewer', 'data:image/jpeg']);
});
