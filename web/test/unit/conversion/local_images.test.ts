import { describe, expect, test } from 'vitest';
import { isLocalPicture, picturePath, replaceLocalPictures } from '../../../src/conversion/local_images';

describe('isLocalPicture', () => {
  test.each<[string, boolean]>([
    ['pic.png', true],
    ['a/b/Pic.JPEG?x=1#top', true],
    ['C:/pics/a.tif', true],
    ['https://example.org/a.png', false],
    ['data:image/png;base64,AAAA', false],
    ['//cdn/a.png', false],
    ['\\\\server\\share\\a.png', false],
    ['notes.pdf', false],
    ['', false],
  ])('%s', (reference, local) => {
    expect(isLocalPicture(reference)).toBe(local);
  });
});

describe('picturePath', () => {
  test.each<[string, string]>([
    ['img/a%20b.png', '/docs/img/a b.png'],
    ['/abs/a.png', '/abs/a.png'],
    ['bad%zz.png', '/docs/bad%zz.png'],
  ])('%s', (reference, path) => {
    expect(picturePath(reference, '/docs/note.md')).toBe(path);
  });
});

describe('replaceLocalPictures', () => {
  test('every reference to a path is replaced; each path is turned once; failures stay as they were', async () => {
    const asked: string[] = [];
    const turn = async (path: string) => {
      asked.push(path);
      if (path.endsWith('missing.png')) throw new Error('gone');
      return `data:"${path}"`;
    };
    const markdown = '![a](a.png) ![b](<a.png>) ![c](missing.png) ![w](https://x/y.png)\n<img alt="x" src="./a.png">';
    const out = await replaceLocalPictures(markdown, '/d/n.md', turn);
    expect(out).toBe('![a](<data:"/d/a.png">) ![b](<data:"/d/a.png">) ![c](missing.png) ![w](https://x/y.png)\n<img alt="x" src="data:%22/d/./a.png%22">');
    expect(asked).toEqual(['/d/a.png', '/d/missing.png', '/d/./a.png']);
  });
});
