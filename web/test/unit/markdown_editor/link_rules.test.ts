// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { checkRichLinkSource, classifyLinkPaste, hostLabel, safeWebAddress, type RichLinkKind } from '../../../src/markdown/editor/link_rules.ts';
import { fetchLinkTitle, type FetchedPage, type PageFetcher } from '../../../src/markdown/editor/link_title_fetch.ts';
import { fetchThroughProgram, isLocalHost } from '../../../src/markdown/editor/page_fetch.ts';
import { installFakeBridge } from '../../../src/bridge/fake/fake_bridge.ts';

describe('safe web addresses', () => {
  it.each([
    [' https://Example.com/a b ', 'https://example.com/a%20b'],
    ['http://example.com', 'http://example.com/'],
    ['https://user:pw@example.com/', null],
    ['ftp://example.com/', null],
    ['javascript:alert(1)', null],
    ['https://exa\u0007mple.com/', null],
    ['', null],
    ['example.com', null],
  ])('%j → %j', (input, expected) => {
    expect(safeWebAddress(input)).toBe(expected);
  });

  it.each([
    ['https://www.Example.com/x', 'example.com'],
    ['https://WWW.a.org', 'a.org'],
    ['not a url', 'not a url'],
  ])('host label of %s', (address, label) => {
    expect(hostLabel(address)).toBe(label);
  });
});

describe('pasting plain text', () => {
  const plain = (text: string, extra: Partial<Parameters<typeof classifyLinkPaste>[0]> = {}) => classifyLinkPaste({ text, html: '', fileCount: 0, hasFileItems: false, ...extra });

  it.each([
    ['JavaScript:alert(1)', { kind: 'blocked' }],
    ['  vbscript:msgbox', { kind: 'blocked' }],
    ['data:image/png;base64,AAAA', { kind: 'blocked' }],
    ['https://user@example.com/', { kind: 'blocked' }],
    ['a\u0000b', { kind: 'blocked' }],
    ['https://example.com/a', { kind: 'link', href: 'https://example.com/a' }],
    ['  HTTPS://Example.com  ', { kind: 'link', href: 'https://example.com/' }],
    // prose that merely starts with a scheme-like word pastes as text
    ['Data: 42 rows', { kind: 'pass' }],
    ['JavaScript: notes', { kind: 'pass' }],
    ['https://example.com/a b', { kind: 'pass' }],
    ['example.com', { kind: 'pass' }],
    ['https://', { kind: 'pass' }],
    ['tab\tand\nlines', { kind: 'pass' }],
  ])('%j', (text, expected) => {
    expect(plain(text)).toEqual(expected);
  });

  it.each([
    ['HTML beside it', { html: '<a href="x">x</a>' }],
    ['a file', { fileCount: 1 }],
    ['a file item', { hasFileItems: true }],
  ])('with %s the editor pastes normally', (_name, extra) => {
    expect(plain('javascript:alert(1)', extra)).toEqual({ kind: 'pass' });
  });
});

describe('rich-link sources', () => {
  it.each<[RichLinkKind, string, string, ReturnType<typeof checkRichLinkSource>]>([
    ['bookmark', 'example.com/page', '', { ok: true, href: 'https://example.com/page', label: 'example.com', title: 'tiru:bookmark' }],
    ['bookmark', 'https://www.a.org', ' Mine ', { ok: true, href: 'https://www.a.org/', label: 'Mine', title: 'tiru:bookmark' }],
    ['bookmark', 'ftp://a.org/x', '', { ok: false, reason: 'unsupported' }],
    ['file', 'ftp://a.org/x', '', { ok: false, reason: 'unsupported' }],
    ['audio', 'media/a.mp3', '', { ok: true, href: 'media/a.mp3', label: 'a.mp3', title: 'tiru:audio' }],
    ['video', 'C:\\clips\\b.mp4', '', { ok: true, href: 'C:\\clips\\b.mp4', label: 'b.mp4', title: 'tiru:video' }],
    ['file', 'https://a.org/docs/r%C3%A9sum%C3%A9.pdf', '', { ok: true, href: 'https://a.org/docs/r%C3%A9sum%C3%A9.pdf', label: 'résumé.pdf', title: 'tiru:file' }],
    ['file', 'https://a.org/', '', { ok: true, href: 'https://a.org/', label: 'File', title: 'tiru:file' }],
    ['audio', 'JavaScript:alert(1)', '', { ok: false, reason: 'unsafe' }],
    ['bookmark', 'javascript:alert(1)', '', { ok: false, reason: 'unsafe' }],
    ['file', 'a\u0001b', '', { ok: false, reason: 'unsafe' }],
    ['video', '   ', '', { ok: false, reason: 'empty' }],
  ])('%s from %j', (kind, address, label, expected) => {
    expect(checkRichLinkSource(kind, address, label)).toEqual(expected);
  });
});

describe('fetching a link title', () => {
  const page = (body: string, extra: Partial<FetchedPage> = {}): PageFetcher => async () => ({ status: 200, contentType: 'text/html; charset=utf-8', body, ...extra });
  const title = (fetcher: PageFetcher, timeoutMs?: number) => fetchLinkTitle('https://www.site.example/a', fetcher, new AbortController().signal, timeoutMs);

  it.each<[string, PageFetcher, unknown]>([
    ['a page title, white space collapsed', page('<html><head><title>\n  A   page\t</title></head></html>'), { label: 'A page', source: 'title' }],
    ['a long title is cut', page(`<title>${'x'.repeat(300)}</title>`), { label: 'x'.repeat(160), source: 'title' }],
    ['a blank title', page('<title>  </title>'), { label: 'site.example', source: 'fallback' }],
    ['no title', page('<p>x</p>'), { label: 'site.example', source: 'fallback' }],
    ['an error status', page('<title>Not found</title>', { status: 404 }), { label: 'site.example', source: 'fallback' }],
    ['an image', page('<title>x</title>', { contentType: 'image/png' }), { label: 'site.example', source: 'fallback' }],
    ['a failing fetcher', async () => Promise.reject(new Error('refused')), { label: 'site.example', source: 'fallback' }],
  ])('%s', async (_name, fetcher, expected) => {
    expect(await title(fetcher)).toEqual(expected);
  });

  it('gives up on a page that does not answer in time and stops its request', async () => {
    let stopped = false;
    const never: PageFetcher = (_address, signal) => new Promise(() => signal.addEventListener('abort', () => (stopped = true)));
    expect(await title(never, 30)).toEqual({ label: 'site.example', source: 'fallback' });
    expect(stopped).toBe(true);
  });

  it('ends silently when cancelled', async () => {
    const cancel = new AbortController();
    const waiting: PageFetcher = (_address, signal) => new Promise((_resolve, reject) => signal.addEventListener('abort', () => reject(new Error('aborted'))));
    const result = fetchLinkTitle('https://a.example/', waiting, cancel.signal);
    cancel.abort();
    expect(await result).toEqual({ cancelled: true });
  });
});

describe('the title request through the program', () => {
  it.each([
    ['localhost', true],
    ['app.LOCALHOST', true],
    ['127.0.0.1', true],
    ['2130706433', true],
    ['0x7f.1', true],
    ['169.254.169.254', true],
    ['[::1]', true],
    ['[fe80::1]', true],
    ['[::ffff:127.0.0.1]', true],
    ['[::ffff:169.254.1.1]', true],
    ['example.com', false],
    ['10.0.0.1', false],
  ])('%s is this machine or link-local: %s', (host, local) => {
    expect(isLocalHost(new URL(`http://${host}/`).hostname)).toBe(local);
  });

  it.each(['http://127.0.0.1:8080/', 'https://user:pw@example.com/', 'ftp://example.com/'])('refuses %s without a request', async (address) => {
    const bridge = installFakeBridge();
    await expect(fetchThroughProgram(address, new AbortController().signal)).rejects.toThrow('refused address');
    expect(bridge.calls).toEqual([]);
  });

  it('asks the program for the page and stops waiting when aborted', async () => {
    const bridge = installFakeBridge();
    const page: FetchedPage = { status: 200, contentType: 'text/html', body: '<title>Hi</title>' };
    bridge.core.linkPages.set('https://site.example/a', page);
    await expect(fetchThroughProgram('https://site.example/a', new AbortController().signal)).resolves.toEqual(page);
    expect(bridge.calls).toEqual([{ command: 'fetch_link_title', args: { url: 'https://site.example/a' } }]);

    bridge.override('fetch_link_title', () => new Promise(() => undefined));
    const stop = new AbortController();
    const waiting = fetchThroughProgram('https://site.example/slow', stop.signal);
    stop.abort();
    await expect(waiting).rejects.toThrow('aborted');
  });
});
