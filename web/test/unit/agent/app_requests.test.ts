// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from 'vitest';
import {
  AgentRequestPoll,
  convertTargetRefusal,
  NO_DOCUMENT_TO_CONVERT,
  NO_PAGES,
  pageJump,
  parseAppRequest,
  parseShotRequest,
  type AgentRequestDeps,
} from '../../../src/agent/app_requests';

const NOW = Date.parse('2026-12-17T10:00:00.000Z');
const at = (offsetMs: number) => new Date(NOW + offsetMs).toISOString();

describe('app requests', () => {
  test.each([
    ['a convert', { op: 'convert', to: '.DOCX', out: '/tmp/a.docx' }, { op: 'convert', to: 'docx', out: '/tmp/a.docx', open: false }],
    ['a convert that opens', { op: 'convert', to: 'txt', out: 'C:\\a.txt', open: true }, { op: 'convert', to: 'txt', out: 'C:\\a.txt', open: true }],
    ['a convert to a relative path', { op: 'convert', to: 'txt', out: 'a.txt' }, null],
    ['a convert without target', { op: 'convert', to: '', out: '/a.txt' }, null],
    ['a jump with a fraction', { op: 'goto', page: 3.9 }, { op: 'goto', page: 3 }],
    ['a jump to page 0', { op: 'goto', page: 0 }, null],
    ['a jump to a text page', { op: 'goto', page: '2' }, null],
    ['another operation', { op: 'print' }, null],
    ['a request 60,000 ms ahead', { op: 'goto', page: 1, at: at(60_000) }, { op: 'goto', page: 1 }],
    ['a request 60,001 ms old', { op: 'goto', page: 1, at: at(-60_001) }, null],
  ])('%s', (_name, fields, expected) => {
    const request = parseAppRequest(JSON.stringify({ at: at(0), ...fields }), NOW, null);
    expect(request).toEqual(expected === null ? null : { at: (fields as { at?: string }).at ?? at(0), ...expected });
  });

  test('the last handled time is not handled again', () => {
    expect(parseAppRequest(JSON.stringify({ at: at(0), op: 'goto', page: 1 }), NOW, at(0))).toBeNull();
  });

  test.each([
    [{ scope: 'full' }, 'full'],
    [{ scope: 'window' }, 'selection'],
    [{}, 'selection'],
  ])('shot scope of %j is %s', (fields, scope) => {
    expect(parseShotRequest(JSON.stringify({ at: at(0), ...fields }), NOW, null)?.scope).toBe(scope);
  });
});

describe('page jumps', () => {
  afterEach(() => vi.restoreAllMocks());

  function pages(html: string) {
    document.body.innerHTML = html;
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      return { height: this.hasAttribute('data-empty') ? 0 : 100 } as DOMRect;
    });
    Element.prototype.scrollIntoView = vi.fn();
  }

  test.each([
    ['a page that exists', '<div class="docx-wrapper"><section class="docx"></section><section class="docx"></section></div>', 2, { ok: true, detail: '已跳到第 2 页（共 2 页）' }],
    ['beyond the last page', '<div class="docx-wrapper"><section class="docx"></section></div>', 5, { ok: false, detail: '这个文件只有 1 页，跳不到第 5 页' }],
    ['slides before PDF pages', '<div class="pptx-preview-wrapper"><div></div></div><div class="page"></div><div class="page"></div>', 2, { ok: false, detail: '这个文件只有 1 页，跳不到第 2 页' }],
    ['empty groups are passed over', '<div class="pptx-preview-wrapper"><div data-empty></div></div><div class="pdf-page"></div>', 1, { ok: true, detail: '已跳到第 1 页（共 1 页）' }],
    ['a view without pages', '<img>', 1, { ok: false, detail: NO_PAGES }],
  ])('%s', (_name, html, n, outcome) => {
    pages(html);
    expect(pageJump(n)).toEqual(outcome);
  });
});

describe('convert targets', () => {
  const facts = { out: '/out/a.txt', to: 'txt', documentPath: '/docs/a.md', dataFolder: '/home/u/.tiru', outExists: false };
  test.each([
    ['a new file', {}, null],
    ['an existing file', { outExists: true }, '已经存在'],
    ['the open document', { out: '/docs/a.md', to: 'md' }, '当前打开的文件'],
    ['the data folder', { out: '/home/u/.tiru/app-result.txt' }, '数据文件夹'],
    ['another extension', { out: '/out/a.md' }, '扩展名不是 .txt'],
    ['no extension', { out: '/out/a' }, '扩展名不是 .txt'],
  ])('%s', (_name, change, refusal) => {
    const answer = convertTargetRefusal({ ...facts, ...change });
    if (refusal === null) expect(answer).toBeNull();
    else expect(answer).toContain(refusal);
  });
});

describe('the request polls', () => {
  function deps(files: Record<string, string>, change: Partial<AgentRequestDeps> = {}): AgentRequestDeps {
    return {
      files: { read: async (name) => files[name] ?? '', write: async (name, content) => void (files[name] = content) },
      now: () => NOW,
      hasDocument: () => true,
      convert: async (request) => `已转成 ${request.to}：${request.out}`,
      jump: () => ({ ok: true, detail: 'jumped' }),
      screenshot: async () => 'data:image/jpeg;base64,AA',
      ...change,
    };
  }

  test('each distinct time is answered once; the same content with a new time again', async () => {
    const files: Record<string, string> = { 'app-request.json': JSON.stringify({ at: at(0), op: 'convert', to: 'txt', out: '/o/a.txt' }) };
    let converts = 0;
    const poll = new AgentRequestPoll(deps(files, { convert: async () => `n${++converts}` }));
    await poll.pollApp();
    await poll.pollApp();
    expect(JSON.parse(files['app-result.json']!)).toEqual({ at: at(0), op: 'convert', ok: true, detail: 'n1' });
    expect(files['app-result.json']).toContain('\n  "at"');
    files['app-request.json'] = JSON.stringify({ at: at(1), op: 'convert', to: 'txt', out: '/o/a.txt' });
    await poll.pollApp();
    expect(converts).toBe(2);
  });

  test.each([
    ['no document open', { hasDocument: () => false }, NO_DOCUMENT_TO_CONVERT],
    ['a refused conversion', { convert: () => Promise.reject(new Error('「/o/a.txt」已经存在')) }, '「/o/a.txt」已经存在'],
  ])('%s answers ok false', async (_name, change, detail) => {
    const files: Record<string, string> = { 'app-request.json': JSON.stringify({ at: at(0), op: 'convert', to: 'txt', out: '/o/a.txt' }) };
    await new AgentRequestPoll(deps(files, change)).pollApp();
    expect(JSON.parse(files['app-result.json']!)).toMatchObject({ ok: false, detail });
  });

  test('a screenshot is written as its data URI, a failure as ERROR', async () => {
    const files: Record<string, string> = { 'shot-request.json': JSON.stringify({ at: at(0), scope: 'full' }) };
    const scopes: string[] = [];
    await new AgentRequestPoll(deps(files, { screenshot: async (scope) => (scopes.push(scope), 'data:image/jpeg;base64,AA') })).pollShot();
    expect([files['shot-latest.txt'], scopes]).toEqual(['data:image/jpeg;base64,AA', ['full']]);
    await new AgentRequestPoll(deps(files, { screenshot: () => Promise.reject(new Error('nothing-to-capture')) })).pollShot();
    expect(files['shot-latest.txt']).toBe('ERROR: nothing-to-capture');
  });

  test('an expired request gets no answer', async () => {
    const files: Record<string, string> = { 'shot-request.json': JSON.stringify({ at: at(-60_001) }) };
    await new AgentRequestPoll(deps(files)).pollShot();
    expect(files['shot-latest.txt']).toBeUndefined();
  });
});
