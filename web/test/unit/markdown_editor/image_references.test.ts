// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { absoluteImageReferences, inlineLocalImages } from '../../../src/markdown/editor/image_references.ts';
import { assetFolderPrefix, isAbsoluteImagePath, isImageFile, isRelativeImageReference, isSafeImageSource } from '../../../src/markdown/editor/image_sources.ts';

describe('image source rules', () => {
  it.each([
    [{ type: 'IMAGE/PNG', name: 'x' }, true],
    [{ type: '', name: 'photo.JPG?x=1' }, true],
    [{ type: '', name: 'notes.txt' }, false],
    [{ type: 'application/pdf', name: 'a.pdf' }, false],
  ])('image file %j: %s', (file, expected) => {
    expect(isImageFile(file)).toBe(expected);
  });

  it.each([
    ['pics/a.png', true, false],
    ['a.TIFF#x', true, false],
    ['/home/u/a.png', false, true],
    ['C:\\pics\\a.webp', false, true],
    ['//server/a.png', false, false],
    ['https://a.example/a.png', false, false],
    ['pics/a.txt', false, false],
  ])('%s: relative %s, absolute %s', (text, relative, absolute) => {
    expect(isRelativeImageReference(text)).toBe(relative);
    expect(isAbsoluteImagePath(text)).toBe(absolute);
  });

  it.each([
    ['https://a.example/a.png', true],
    ['data:image/svg+xml;base64,AA', true],
    ['data:text/html,<b>', false],
    ['javascript:alert(1)', false],
    ['ftp://a/b.png', false],
    ['D:\\a.png', true],
    ['pics/a.png', true],
    ['a\u0000.png', false],
  ])('safe image source %j: %s', (source, expected) => {
    expect(isSafeImageSource(source)).toBe(expected);
  });

  it('puts the asset folder beside the document', () => {
    expect(assetFolderPrefix('C:\\docs\\My notes.md')).toBe('C:/docs/My notes.assets/');
    expect(assetFolderPrefix('/docs/README')).toBe('/docs/README.assets/');
  });
});

describe('copying image references out of a document', () => {
  it.each([
    ['![x](<pics/a b.png>)', '![x](</docs/pics/a b.png>)'],
    ['![x](pics/a.png "t")', '![x](/docs/pics/a.png "t")'],
    ['![x](../up/%281%29.png)', '![x](</up/(1).png>)'],
    ['<img alt="a" src="pics/q&quot;.png">', '<img alt="a" src="/docs/pics/q&quot;.png">'],
    ["<img src='pics/say\"hi.png'>", '<img src="/docs/pics/say%22hi.png">'],
    ['![x](https://a.example/a.png) ![y](/abs/b.png)', '![x](https://a.example/a.png) ![y](/abs/b.png)'],
    ['`![x](pics/a.png)` and ![y](pics/b.png)', '`![x](pics/a.png)` and ![y](/docs/pics/b.png)'],
    ['```\n![x](pics/a.png)\n```\n![y](pics/b.png)', '```\n![x](pics/a.png)\n```\n![y](/docs/pics/b.png)'],
  ])('%j', (text, expected) => {
    expect(absoluteImageReferences(text, '/docs/note.md')).toBe(expected);
  });

  it('leaves the text alone without a document path', () => {
    expect(absoluteImageReferences('![x](pics/a.png)', null)).toBe('![x](pics/a.png)');
  });
});

describe('inlining local images for export', () => {
  it('converts each distinct local image once and keeps what fails', async () => {
    const asked: string[] = [];
    const convert = async (path: string) => {
      asked.push(path);
      if (path.endsWith('bad.png')) throw new Error('missing');
      return `data:image/png;base64,${path.length}`;
    };
    const markdown = '![a](a.png) ![again](./a.png) ![bad](bad.png) ![web](https://x.example/w.png)\n\n<img src="sub/c%20d.jpg">\n\n    \n```\n![code](a.png)\n```\n';
    const result = await inlineLocalImages(markdown, '/docs/n.md', convert);
    expect(asked).toEqual(['/docs/a.png', '/docs/bad.png', '/docs/sub/c d.jpg']);
    expect(result).toBe('![a](<data:image/png;base64,11>) ![again](<data:image/png;base64,11>) ![bad](bad.png) ![web](https://x.example/w.png)\n\n<img src="data:image/png;base64,17">\n\n    \n```\n![code](a.png)\n```\n');
  });

  it('changes nothing without a document path', async () => {
    expect(await inlineLocalImages('![a](a.png)', null, async () => 'x')).toBe('![a](a.png)');
  });

  it.each<[string, string | null]>([
    ['a/b/Pic.JPEG?x=1#top', '/docs/a/b/Pic.JPEG'],
    ['C:/pics/a.tif', 'C:/pics/a.tif'],
    ['/abs/a.png', '/abs/a.png'],
    ['img/a%20b.png', '/docs/img/a b.png'],
    ['bad%zz.png', '/docs/bad%zz.png'],
    ['<a b.png>', '/docs/a b.png'],
    ['https://example.org/a.png', null],
    ['data:image/png;base64,AAAA', null],
    ['//cdn/a.png', null],
    ['\\\\server\\share\\a.png', null],
    ['notes.pdf', null],
  ])('the reference %s is inlined from %s', async (reference, path) => {
    const asked: string[] = [];
    const result = await inlineLocalImages(`![x](${reference})`, '/docs/n.md', async (file) => (asked.push(file), 'data:,x'));
    expect(asked).toEqual(path === null ? [] : [path]);
    expect(result).toBe(path === null ? `![x](${reference})` : '![x](<data:,x>)');
  });

  it('writes double quotes of an answer into an img source as %22', async () => {
    expect(await inlineLocalImages('<img alt="x" src="./a.png">', '/d/n.md', async (path) => `data:"${path}"`)).toBe('<img alt="x" src="data:%22/d/a.png%22">');
  });
});
