// @vitest-environment jsdom
import { beforeAll, describe, expect, it } from 'vitest';
import { installTransport, type Transport } from '../../../src/bridge/transport.ts';
import { prepareHtml } from '../../../src/views/html/html_preparation.ts';
import { serialiseDocument } from '../../../src/views/html/html_serialisation.ts';

const files: Record<string, string> = {
  '/data/css/site.css': '@import "parts/more.css" screen;\nbody { background: url(../img/bg.png); }',
  '/data/css/parts/more.css': 'h1 { background-image: url("dot.png"); }',
};

beforeAll(() => {
  installTransport({ assetUrl: (path: string) => `asset://localhost/${encodeURIComponent(path)}` } as unknown as Transport);
});

const asset = (path: string) => `asset://localhost/${encodeURIComponent(path)}`;

async function prepared(source: string, generation = 0): Promise<Document> {
  const { html } = await prepareHtml(source, {
    path: '/data/page.html',
    generation,
    readText: async (path) => {
      if (!(path in files)) throw new Error('No such file or directory (os error 2)');
      return files[path]!;
    },
  });
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('preparing a document for the frame', () => {
  it.each([
    ['a relative path', 'img/a.png'],
    ['a path beginning with ./', './img/a.png'],
    ['a file: URL', 'file:///data/img/a.png'],
    ['an absolute path', '/data/img/a.png'],
    ['a parent folder step', 'other/../img/a.png'],
  ])('an image referenced by %s loads from its asset URL', async (_name, src) => {
    const doc = await prepared(`<img src="${src}">`);
    expect(doc.querySelector('img')!.getAttribute('src')).toBe(asset('/data/img/a.png'));
  });

  it.each(['https://example.org/a.png', '//cdn.example.org/a.png', 'data:image/png;base64,AAAA', '#top'])(
    'leaves %s alone',
    async (src) => {
      const doc = await prepared(`<img src="${src}">`);
      expect(doc.querySelector('img')!.getAttribute('src')).toBe(src);
    },
  );

  it('adds the generation to asset URLs so that a reload never shows a cached file', async () => {
    const doc = await prepared('<img src="a.png?v=2#x">', 3);
    expect(doc.querySelector('img')!.getAttribute('src')).toBe(`${asset('/data/a.png')}?v=2&tiru-revision=3#x`);
  });

  it('resolves references below the document\'s own relative base and keeps that base for saving', async () => {
    const doc = await prepared('<html><head><base href="sub/"></head><body><img src="a.png"></body></html>');
    expect(doc.querySelector('base')!.getAttribute('href')).toBe(`${asset('/')}data/sub/`);
    expect(doc.querySelector('img')!.getAttribute('src')).toBe(asset('/data/sub/a.png'));
    const saved = serialiseDocument(doc.documentElement);
    expect(saved).toContain('<base href="sub/">');
    expect(saved).not.toContain('data-tiru-runtime');
  });

  it('inlines a linked style sheet with its imports and rewrites their pictures relative to each sheet', async () => {
    const doc = await prepared('<link rel="stylesheet" href="css/site.css"><link rel="stylesheet" href="css/missing.css">');
    const inlined = doc.querySelector('style')!.textContent!;
    expect(inlined).toContain('@media screen');
    expect(inlined).toContain(`url("${asset('/data/css/parts/dot.png')}")`);
    expect(inlined).toContain(`url("${asset('/data/img/bg.png')}")`);
    const [found, missing] = doc.querySelectorAll('link');
    expect(found!.getAttribute('rel')).toBe('x-tiru-stylesheet');
    expect(missing!.getAttribute('rel')).toBe('stylesheet');
    const saved = serialiseDocument(doc.documentElement);
    expect(saved).toContain('<link rel="stylesheet" href="css/site.css">');
    expect(saved).not.toContain('<style');
  });

  it('disables a meta refresh while showing and gives it back in the saved file', async () => {
    const doc = await prepared('<meta http-equiv="refresh" content="0; url=https://example.org/">');
    expect(doc.querySelector('meta[http-equiv="refresh"]')).toBeNull();
    expect(serialiseDocument(doc.documentElement)).toContain('<meta http-equiv="refresh" content="0; url=https://example.org/">');
  });

  it('gives back an unedited document with its doctype and without any runtime marker', async () => {
    const source = '<!DOCTYPE html>\n<html lang="en"><head><title>T</title><style>p { background: url(bg.png) }</style></head>' +
      '<body style="outline: 1px solid red"><p style="background:url(\'x.png\')">Hi</p><img srcset="a.png 1x, b.png 2x"></body></html>';
    const doc = await prepared(source);
    expect(doc.documentElement.outerHTML).toContain(asset('/data/b.png'));
    const saved = serialiseDocument(doc.documentElement);
    expect(saved).toBe(new DOMParser().parseFromString(source, 'text/html').documentElement.outerHTML.replace(/^/, '<!DOCTYPE html>\n'));
    expect(saved).not.toMatch(/tiru/);
  });

  it('writes the live state of form controls', async () => {
    const doc = await prepared('<input type="checkbox"><input value="a"><textarea>old</textarea>');
    const [box, field] = doc.querySelectorAll('input');
    box!.checked = true;
    field!.value = 'typed';
    doc.querySelector('textarea')!.value = 'new';
    const saved = serialiseDocument(doc.documentElement);
    expect(saved).toContain('<input type="checkbox" checked="">');
    expect(saved).toContain('<input value="typed">');
    expect(saved).toContain('<textarea>new</textarea>');
  });
});
