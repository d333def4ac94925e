import { describe, expect, test } from 'vitest';
import { FileKindTable, TEXT_EXTENSIONS, fileKind, fileKindLabelKey } from '../../src/documents/file_kind';
import { readMultiPageImagePayload } from '../../src/documents/multi_page_image';
import { baseName, displayName, extensionOf, folderOf, isWindowsPath, joinPath, parentFolderName } from '../../src/documents/paths';
import { isAppleDesktopHost, isTouchAppleDevice, isWindowsHost, needsWindowsImageDecoder, pagePlatform } from '../../src/documents/platform';

describe('fileKind', () => {
  const shadowed = new Set(FileKindTable.flatMap((row) => row.extensions));
  test.each(FileKindTable.flatMap((row) => row.extensions.map((extension) => [extension, row.kind] as const)))(
    '.%s is %s',
    (extension, kind) => {
      expect(fileKind(`/docs/file.${extension}`)).toBe(kind);
      expect(fileKind(`FILE.${extension.toUpperCase()}`)).toBe(kind);
    },
  );

  test('the text set holds 83 extensions; the table takes jsx and tsx first', () => {
    expect(TEXT_EXTENSIONS.size).toBe(83);
    expect([...TEXT_EXTENSIONS].filter((extension) => shadowed.has(extension)).sort()).toEqual(['jsx', 'tsx']);
    for (const extension of TEXT_EXTENSIONS) {
      if (!shadowed.has(extension)) expect(fileKind(`a.${extension}`)).toBe('text');
    }
  });

  test.each([
    ['Photo.JPG', 'image'],
    ['archive.tar.gz', 'archive'],
    ['notes.txt', 'markdown'],
    ['component.tsx', 'react'],
    ['scan.tif', 'image'],
    ['old.doc', 'docx'],
    ['Makefile', 'text'],
    ['.gitignore', 'text'],
    ['/src/Makefile', 'unknown'],
    ['/a/b.c/README', 'unknown'],
    ['.bashrc', 'unknown'],
    ['data.bin', 'unknown'],
  ])('%s is %s', (path, kind) => {
    expect(fileKind(path)).toBe(kind);
  });

  test('every kind has its label', () => {
    expect(fileKindLabelKey('text')).toBe('fmtText');
    expect(fileKindLabelKey('unknown')).toBe('fmtUnknown');
    expect(fileKindLabelKey('model3d')).toBe('fmtModel3d');
  });
});

describe('path helpers', () => {
  test.each([
    // path, base name, folder, parent folder name
    ['/Users/a/notes.md', 'notes.md', '/Users/a', 'a'],
    ['C:\\Users\\a\\', 'a', 'C:\\Users', 'Users'],
    ['C:/Docs/A.md', 'A.md', 'C:/Docs', 'Docs'],
    ['/', '/', '/', ''],
    ['/x', 'x', '/', ''],
    ['notes.md', 'notes.md', '', ''],
    ['/a\\b', 'a\\b', '/', ''],
    ['\\\\server\\share\\f.txt', 'f.txt', '\\\\server\\share', 'share'],
  ])('%s', (path, base, folder, parent) => {
    expect(baseName(path)).toBe(base);
    expect(folderOf(path)).toBe(folder);
    expect(parentFolderName(path)).toBe(parent);
  });

  test.each([
    ['/docs/', 'a.md', '/docs/a.md'],
    ['/', 'a.md', '/a.md'],
    ['', 'a.md', 'a.md'],
    ['C:\\Docs\\', 'a.md', 'C:\\Docs\\a.md'],
    ['C:\\', 'a.md', 'C:\\a.md'],
  ])('join %s and %s', (folder, name, joined) => {
    expect(joinPath(folder, name)).toBe(joined);
  });

  test.each([
    ['/a/Report.PDF', 'pdf'],
    ['/a/.bashrc', ''],
    ['/a/README', ''],
    ['/a.b/README', ''],
    ['archive.tar.gz', 'gz'],
  ])('extension of %s is "%s"', (path, extension) => {
    expect(extensionOf(path)).toBe(extension);
  });

  test.each([
    ['HTTPS://example.com/page/', 'example.com/page'],
    ['http://example.com', 'example.com'],
    ['', '未命名.md'],
    ['/a/b.md', 'b.md'],
  ])('display name of "%s"', (path, name) => {
    expect(displayName(path)).toBe(name);
  });

  test.each([
    ['C:\\x', true],
    ['d:/x', true],
    ['\\\\server\\share', true],
    ['C:', false],
    ['/c:/x', false],
    ['//server/share', false],
  ])('%s is a Windows path: %s', (path, windows) => {
    expect(isWindowsPath(path)).toBe(windows);
  });
});

describe('platform tests', () => {
  const linux = { userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', platform: 'Linux x86_64', maxTouchPoints: 0 };
  const windows = { userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', platform: 'Win32', maxTouchPoints: 0 };
  const mac = { userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', platform: 'MacIntel', maxTouchPoints: 0 };
  const ipad = { ...mac, maxTouchPoints: 5 };

  test('hosts', () => {
    expect([linux, windows, mac].map(isWindowsHost)).toEqual([false, true, false]);
    expect([linux, windows, mac].map(isAppleDesktopHost)).toEqual([false, false, true]);
    expect(isTouchAppleDevice(ipad, false)).toBe(true);
    expect(isTouchAppleDevice(ipad, true)).toBe(false);
    expect(isTouchAppleDevice(mac, false)).toBe(false);
    expect(needsWindowsImageDecoder(windows, 'C:\\a.HEIC')).toBe(true);
    expect(needsWindowsImageDecoder(linux, '/a.heic')).toBe(false);
  });

  test('the page platform', () => {
    expect(pagePlatform(linux, true)).toBe('linux');
    expect(pagePlatform(windows, true)).toBe('windows');
    expect(pagePlatform(mac, true)).toBe('mac');
    expect(pagePlatform(linux, false)).toBe('mac');
  });
});

describe('multi-page image reply', () => {
  const png = [137, 80, 78, 71, 13, 10, 26, 10];
  const reply = (pages: number[], body = png) => Uint8Array.from([0x54, 0x49, 0x52, 0x50, ...pages, ...body]);

  test('yields the PNG and the page count', async () => {
    const result = readMultiPageImagePayload(reply([1, 0, 0, 0]));
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.pages).toBe(1);
    expect(result.png.type).toBe('image/png');
    expect([...new Uint8Array(await result.png.arrayBuffer())]).toEqual(png);
    expect(readMultiPageImagePayload(reply([2, 1, 0, 0]))).toMatchObject({ ok: true, pages: 258 });
  });

  test.each([
    ['too short', reply([1, 0, 0, 0]).slice(0, 15)],
    ['a wrong magic', Uint8Array.from([0x54, 0x49, 0x52, 0x51, 1, 0, 0, 0, ...png])],
    ['no PNG signature', reply([1, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0])],
    ['zero pages', reply([0, 0, 0, 0])],
  ])('%s is "decode-failed"', (_label, bytes) => {
    expect(readMultiPageImagePayload(bytes)).toEqual({ ok: false, error: 'decode-failed' });
  });
});
