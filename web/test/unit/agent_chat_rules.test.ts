import { describe, expect, test } from 'vitest';
import { ctxFrom, dockFrom, shotAnswer } from '../../src/agent/agent_window_events';
import { chatImageName, composeFrom, sessionFollowsFile, userMessage, withImage } from '../../src/agent/chat_compose';
import { contrastRatio, contrastVerdict, parseRgb, selectionStylesFrom, selectionText } from '../../src/agent/page_context';
import type { ChatMessage } from '../../src/agent/agent_files';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

describe('compose images', () => {
  test('at most four, and only base64 image data URIs', () => {
    let images = withImage([], PNG, 'a');
    for (const bad of ['data:text/html;base64,PGI+', 'data:image/svg+xml,<svg onload=alert(1)>', 'javascript:alert(1)'])
      images = withImage(images, bad);
    expect(images.map((i) => i.id)).toEqual(['a']);
    for (const id of ['b', 'c', 'd', 'e']) images = withImage(images, PNG, id);
    expect(images.map((i) => i.id)).toEqual(['a', 'b', 'c', 'd']);
  });

  test('a compose from the other window keeps only what this page would make', () => {
    expect(composeFrom({ draft: 'hi', images: [{ id: '1', dataUri: PNG }, { id: '2', dataUri: 'http://x/y.png' }, 'z'] })).toEqual({
      draft: 'hi', images: [{ id: '1', dataUri: PNG }],
    });
    expect(composeFrom({ draft: 5 })).toEqual({ draft: '', images: [] });
    expect(composeFrom(null)).toBeNull();
  });
});

test('a message carries only the context members that are set', () => {
  const base = { text: '', imagePaths: [], selection: null, styles: null, page: null, currentFile: null, seeImagesText: 'see', now: new Date(0) };
  expect(userMessage({ ...base, text: 'hi' })).toEqual({ role: 'user', at: '1970-01-01T00:00:00.000Z', text: 'hi', file: null });
  expect(userMessage({ ...base, imagePaths: ['/d/chat-images/a.png'], page: 3, currentFile: '/a.pdf' })).toEqual({
    role: 'user', at: '1970-01-01T00:00:00.000Z', text: 'see', file: '/a.pdf', context: { images: ['/d/chat-images/a.png'], page: 3 },
  });
});

test.each([
  [[{ role: 'agent', at: '', text: 'done', opened: 'C:\\Docs\\A.md' }], 'c:/docs/a.md', true],
  [[{ role: 'agent', at: '', text: 'see /docs/b.md please' }], '/docs/B.md', true],
  [[{ role: 'user', at: '', text: '/docs/b.md' }], '/docs/b.md', false],
  [[{ role: 'agent', at: '', text: 'nothing' }], '/docs/b.md', false],
  [[{ role: 'agent', at: '', text: '/docs/b.md' }], null, false],
])('session follows to %j: %s', (messages, file, follows) => {
  expect(sessionFollowsFile(messages as ChatMessage[], file)).toBe(follows);
});

test.each([
  ['/home/u/.tiru/chat-images/shot-1-0000002a.png', 'shot-1-0000002a.png'],
  ['C:\\Users\\u\\.tiru\\chat-images\\a.JPG', 'a.JPG'],
  ['/etc/passwd', null],
  ['/home/u/.tiru/chat-images/notes.txt', null],
  ['/x/chat-images/../secret.png', null],
  ['/x/chat-images/..png', null],
  [42, null],
])('thumbnail name of %j', (path, name) => {
  expect(chatImageName(path)).toBe(name);
});

describe('selection styles', () => {
  test('contrast and verdicts', () => {
    expect(contrastRatio(parseRgb('rgb(0, 0, 0)')!, parseRgb('rgb(255, 255, 255)')!).toFixed(2)).toBe('21.00');
    expect([4.5, 4.49, 3, 2.99].map(contrastVerdict)).toEqual(['达标(AA)', '仅大字达标', '仅大字达标', '不达标']);
  });

  test('the first background that is not transparent, white when none', () => {
    const style = { color: 'rgb(51, 51, 51)', backgroundColor: '', fontSize: '16px', fontWeight: '400', lineHeight: '24px', textAlign: 'left', fontFamily: '"Noto Sans", serif', letterSpacing: 'normal' };
    expect(selectionStylesFrom(style, ['rgba(0, 0, 0, 0)', 'transparent', 'rgb(238, 238, 238)'])).toMatchObject({
      background: 'rgb(238, 238, 238)', backgroundHex: '#eeeeee', colorHex: '#333333', fontFamily: 'Noto Sans', contrastVerdict: '达标(AA)',
    });
    const plain = selectionStylesFrom({ ...style, letterSpacing: '1px' }, ['transparent']);
    expect(plain).toMatchObject({ background: 'rgb(255, 255, 255)', letterSpacing: '1px' });
  });

  test('long selections are cut with a mark', () => {
    expect(selectionText(`  ${'x'.repeat(2001)} `)).toBe(`${'x'.repeat(2000)}…（已截断）`);
    expect(selectionText(' ok ')).toBe('ok');
  });
});

describe('window link payloads', () => {
  test('a session id of another shape is dropped; other members are typed', () => {
    expect(ctxFrom({ currentFile: 7, page: '3', selection: 'x', styles: { color: 'red', evil: {} }, sid: '../x', annotations: 'no' })).toEqual({
      currentFile: null, page: null, selection: 'x', styles: { color: 'red' }, annotations: [], sid: null,
    });
    expect(ctxFrom({ currentFile: '/a.md', sid: '20261217-100000-ab12', compose: null })).toMatchObject({ sid: '20261217-100000-ab12', compose: null });
    expect(dockFrom({ sid: '20261217-100000-ab12; rm', compose: { draft: 'd' } })).toEqual({ sid: null, compose: { draft: 'd', images: [] } });
  });

  test.each([
    [{ id: 'a', dataUri: PNG }, { dataUri: PNG }],
    [{ id: 'a', error: 'nothing-to-capture' }, { error: 'nothing-to-capture' }],
    [{ id: 'a', dataUri: 'javascript:1' }, { error: 'shot-failed' }],
    [{ id: 'a' }, { error: 'shot-failed' }],
    [{ id: 'b', dataUri: PNG }, null],
  ])('shot answer %j', (payload, answer) => {
    expect(shotAnswer(payload, 'a')).toEqual(answer);
  });
});
