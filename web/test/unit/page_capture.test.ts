import { describe, expect, test } from 'vitest';
import { activeViewer, registerActiveViewer, type ActiveViewer } from '../../src/capture/active_viewer';
import { capturedSize } from '../../src/capture/canvas_capture';
import { replaceColourCalls } from '../../src/capture/colour_flattening';
import { plainHexColour } from '../../src/capture/theme_colour';
import { languageFileName, languageFor } from '../../src/views/code/language_by_name';

describe('capture size', () => {
  test.each([
    [2880, 1000, 1440, 500],
    [1, 1, 1, 1],
    [1440, 3, 1440, 3],
    [5000, 1, 1440, 1],
  ])('%i × %i is captured at %i × %i', (width, height, w, h) => {
    expect(capturedSize(width, height)).toEqual({ width: w, height: h });
  });
});

describe('theme colours', () => {
  test.each([
    ['#ABC', '#aabbcc'],
    [' #12ab9F ', '#12ab9f'],
    ['rgb(255, 0, 10)', '#ff000a'],
    ['rgba(1,2,3,0.5)', '#010203'],
    ['rgb(100% 0% 50% / 40%)', '#ff0080'],
    ['rgba(1,2,3,0)', null],
    ['rgba(1,2,3,0%)', null],
    ['#abcd', null],
    ['oklch(0.7 0.1 200)', null],
    ['', null],
  ])('%s reads as %s', (value, colour) => {
    expect(plainHexColour(value)).toBe(colour);
  });
});

describe('colour flattening', () => {
  const paint = (call: string) => `[${call}]`;
  test.each([
    ['rgb(1, 2, 3)', null],
    ['oklch(0.6 0.2 30)', '[oklch(0.6 0.2 30)]'],
    ['0px 1px 2px lab(50 20 10), 0 0 1px rgb(0, 0, 0)', '0px 1px 2px [lab(50 20 10)], 0 0 1px rgb(0, 0, 0)'],
    ['linear-gradient(oklab(0.5 0 0), color-mix(in srgb, red 50%, oklch(0.1 0 0)))', 'linear-gradient([oklab(0.5 0 0)], [color-mix(in srgb, red 50%, oklch(0.1 0 0))])'],
    ['color(display-p3 1 0 0)', '[color(display-p3 1 0 0)]'],
    // color-mix alone holds none of the modern calls once computed.
    ['color-mix(in srgb, red 50%, blue)', null],
  ])('%s', (value, flat) => {
    expect(replaceColourCalls(value, paint)).toBe(flat);
  });
});

describe('active viewer', () => {
  const viewer = (path: string): ActiveViewer => ({ path, capture: async () => '', inspect: () => ({}), act: async () => null });

  test('a viewer answers for its path or for no path', () => {
    const unregister = registerActiveViewer(viewer('/a.dxf'));
    expect(activeViewer()?.path).toBe('/a.dxf');
    expect(activeViewer('/a.dxf')?.path).toBe('/a.dxf');
    expect(activeViewer('/b.dxf')).toBeNull();
    unregister();
    expect(activeViewer()).toBeNull();
  });

  test('an older viewer unmounting leaves the newer one in place', () => {
    const unregisterOld = registerActiveViewer(viewer('/old.glb'));
    const unregisterNew = registerActiveViewer(viewer('/new.glb'));
    unregisterOld();
    expect(activeViewer()?.path).toBe('/new.glb');
    unregisterNew();
  });
});

describe('language by file name', () => {
  test.each([
    ['/src/app.py', 'Python'],
    ['/proj/Dockerfile', 'Dockerfile'],
    ['/etc/conf.d/settings.yaml', 'YAML'],
    ['/a/b.json', 'JSON'],
    ['/notes/file.unknownext', null],
    ['/odd/folder.py/', null],
  ])('%s is %s', (path, language) => {
    expect(languageFor(path)?.name ?? null).toBe(language);
  });

  test('the last segment names the file, a path ending in "/" stays whole', () => {
    expect(languageFileName('/a/b/main.rs')).toBe('main.rs');
    expect(languageFileName('/a/b/')).toBe('/a/b/');
  });
});
