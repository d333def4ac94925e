// @vitest-environment jsdom
import JSZip from 'jszip';
import { describe, expect, test } from 'vitest';
import { TOO_LARGE, NOT_A_ZIP } from '../../../src/views/epub/book_archive';
import { NO_CHAPTERS, NO_CONTAINER, NO_OPF, NO_OPF_PATH, readEpub } from '../../../src/views/epub/book_reader';
import { tocInitiallyOpen, rememberTocOpen } from '../../../src/views/epub/toc_panel_state';
import { makeEpub, xhtmlChapter, type BookSpec } from '../../support/epub_files';
import { deflatedZeros, rawZip } from '../../support/zip_files';

const read = (bytes: Uint8Array, limits?: { member: number; total: number }) => readEpub(bytes, { accent: '#0a84ff', ...(limits ? { limits } : {}) });
const chapter = (n: number, body: string) => ({ path: `OEBPS/Text/ch${n}.xhtml`, body });
const frameOf = (html: string) => new DOMParser().parseFromString(html, 'text/html');

const navDocument = (items: string) =>
  xhtmlChapter(`<nav epub:type="landmarks"><ol><li><a href="Text/ch1.xhtml">Start</a></li></ol></nav><nav epub:type="toc"><ol>${items}</ol></nav>`);

const ncx = (points: string) =>
  `<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1"><navMap>${points}</navMap></ncx>`;

describe('table of contents', () => {
  const three = [chapter(1, '<h1>One</h1><p id="deep">x</p>'), chapter(2, '<h2>Two</h2>'), chapter(3, '<h3>Three</h3>')];
  const cases: Array<[string, BookSpec, Array<[string, number, number, string]>]> = [
    [
      'from the navigation document marked toc, nested one level deeper, outside targets dropped',
      {
        chapters: three,
        items: { nav: ['nav.xhtml', 'application/xhtml+xml', 'nav'] },
        files: {
          'OEBPS/nav.xhtml': navDocument(
            '<li><a href="Text/ch1.xhtml">Part one</a><ol><li><a href="Text/ch1.xhtml#deep">Deep</a></li></ol></li><li><span>Group</span><ol><li><a href="Text/ch2.xhtml">Two</a></li></ol></li><li><a href="https://example.com/">Web</a></li><li><a href="Text/missing.xhtml">Gone</a></li>',
          ),
        },
      },
      // "Group" names no chapter, so "Two" follows "Deep" at its level.
      [['Part one', 1, 0, ''], ['Deep', 2, 0, 'deep'], ['Two', 2, 1, '']],
    ],
    [
      'from the NCX file of an EPUB 2 book, with levels clamped to one below the entry before',
      {
        chapters: three,
        items: { ncx: ['toc.ncx', 'application/x-dtbncx+xml'] },
        spineToc: 'ncx',
        files: {
          'OEBPS/toc.ncx': ncx(
            '<navPoint><navLabel><text>First</text></navLabel><content src="Text/ch1.xhtml"/>' +
              '<navPoint><navLabel><text>a</text></navLabel><content src="Text/missing.xhtml"/>' +
              '<navPoint><navLabel><text>b</text></navLabel><content src="Text/missing.xhtml"/>' +
              '<navPoint><navLabel><text>Fourth level</text></navLabel><content src="Text/ch2.xhtml#x%20y"/></navPoint></navPoint></navPoint></navPoint>' +
              '<navPoint><navLabel><text>Last</text></navLabel><content src="Text/ch3.xhtml"/></navPoint>',
          ),
        },
      },
      [['First', 1, 0, ''], ['Fourth level', 2, 1, 'x y'], ['Last', 1, 2, '']],
    ],
    ['from three chapter headings', { chapters: three }, [['One', 1, 0, ''], ['Two', 1, 1, ''], ['Three', 1, 2, '']]],
    ['none from a single heading', { chapters: [chapter(1, '<h1>Only</h1>'), chapter(2, '<p>text</p>')] }, []],
    [
      'from the headings when the NCX names nothing in the book',
      { chapters: three, items: { ncx: ['toc.ncx', 'application/x-dtbncx+xml'] }, files: { 'OEBPS/toc.ncx': ncx('') } },
      [['One', 1, 0, ''], ['Two', 1, 1, ''], ['Three', 1, 2, '']],
    ],
  ];
  test.each(cases)('%s', async (_, spec, expected) => {
    const book = await read(await makeEpub(spec));
    expect(book.toc.map((e) => [e.label, e.level, e.chapter, e.fragment])).toEqual(expected);
  });
});

test('chapters become sections in spine order, with the book title, pictures inlined and nothing that runs', async () => {
  const png = Uint8Array.of(0x89, 0x50, 0x4e, 0x47);
  const book = await read(
    await makeEpub({
      title: 'Fish &amp; &lt;Chips&gt;',
      chapters: [
        chapter(1, '<h1 onclick="alert(1)">One</h1><img src="../Images/a.png" onerror="x()"/><img src="../Images/none.png"/><img src="https://example.com/w.png"/><script>bad()</script>'),
        chapter(2, '<iframe src="x.html"></iframe><object data="x"></object><embed src="y"/><form action="z"><input/></form><meta http-equiv="refresh" content="0"/><base href="http://evil/"/><style>p{}</style><link rel="stylesheet" href="s.css"/><p>kept</p><svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><image xlink:href="../Images/a.png"/></svg>'),
      ],
      files: { 'OEBPS/Images/a.png': png },
    }),
  );
  const doc = frameOf(book.html);
  expect(doc.title).toBe('Fish & <Chips>');
  expect(book.html).toContain('<title>Fish &amp; &lt;Chips&gt;</title>');
  const sections = Array.from(doc.querySelectorAll('.epub-book > section.epub-chap'));
  expect(sections.map((s) => s.getAttribute('data-epub-chap'))).toEqual(['0', '1']);
  const body = doc.querySelector('.epub-book')!;
  expect(body.querySelectorAll('script, iframe, object, embed, form, meta, base, style, link')).toHaveLength(0);
  expect(Array.from(body.querySelectorAll('*')).flatMap((e) => e.getAttributeNames()).filter((n) => n.startsWith('on'))).toEqual([]);
  const images = Array.from(body.querySelectorAll('img')).map((img) => img.getAttribute('src'));
  expect(images).toEqual(['data:image/png;base64,iVBORw==', null, 'https://example.com/w.png']);
  const svgImage = body.querySelector('image')!;
  expect(svgImage.getAttribute('href')).toBe('data:image/png;base64,iVBORw==');
  expect(svgImage.hasAttribute('xlink:href')).toBe(false);
  expect(body.querySelector('p')!.textContent).toBe('kept');
  const policy = doc.querySelector('meta[http-equiv="Content-Security-Policy"]')!.getAttribute('content');
  expect(policy).toBe("default-src 'none'; style-src 'unsafe-inline'; img-src data: http: https:");
});

test('a chapter that is not well-formed XHTML is read as HTML', async () => {
  const zip = new JSZip();
  const spec = await makeEpub({ chapters: [chapter(1, '<p>placeholder</p>')] });
  await zip.loadAsync(spec);
  zip.file('OEBPS/Text/ch1.xhtml', '<html><body><p>one<br>two &nbsp; <b>bold</p></body></html>');
  const book = await read(await zip.generateAsync({ type: 'uint8array' }));
  expect(frameOf(book.html).querySelector('.epub-chap')!.textContent).toContain('two');
});

const zipOf = async (files: Record<string, string>) => {
  const zip = new JSZip();
  for (const [path, text] of Object.entries(files)) zip.file(path, text);
  return zip.generateAsync({ type: 'uint8array' });
};
const container = (fullPath: string) =>
  `<container xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile ${fullPath}/></rootfiles></container>`;

test.each([
  ['bytes that are not a ZIP', async () => new TextEncoder().encode('plain text, not a book'), NOT_A_ZIP],
  ['a ZIP without container.xml', () => zipOf({ 'readme.txt': 'hello' }), NO_CONTAINER],
  ['a container without a package path', () => zipOf({ 'META-INF/container.xml': container('') }), NO_OPF_PATH],
  ['a container naming a missing package', () => zipOf({ 'META-INF/container.xml': container('full-path="OEBPS/none.opf"') }), NO_OPF],
  ['a book whose spine names nothing readable', () => makeEpub({ chapters: [] }), NO_CHAPTERS],
])('%s fails with its text', async (_, make, message) => {
  await expect(read(await make())).rejects.toThrow(message);
});

describe('bounded inflating', () => {
  // Limits scaled down 1,024 times: 64 KiB per member, 512 KiB in all.
  const limits = { member: 64 * 1024, total: 512 * 1024 };
  const bomb = (runs: number) => ({ data: deflatedZeros(runs), method: 8 as const, declaredSize: 10 });
  const files = async (count: number, size: number) =>
    makeEpub({ chapters: Array.from({ length: count }, (_, i) => chapter(i + 1, `<p>${'x'.repeat(size)}</p>`)) });

  test('a member that inflates past its limit, whatever it declares, fails the book', async () => {
    const book = rawZip([{ name: 'META-INF/container.xml', ...bomb(1000) }]);
    await expect(read(book, limits)).rejects.toThrow(TOO_LARGE);
  });

  test('members within their limit that together pass the total fail the book', async () => {
    await expect(read(await files(10, 60 * 1024), limits)).rejects.toThrow(TOO_LARGE);
    await expect(read(await files(5, 60 * 1024), limits)).resolves.toBeTruthy();
  });
});

test.each([
  [null, 1200, true],
  [null, 900, true],
  [null, 800, false],
  ['0', 1200, false],
  ['1', 800, true],
])('stored %s at %i px: contents panel open %s', (stored, width, open) => {
  const values = new Map<string, string>(stored === null ? [] : [['velt.epubTocOpen', stored]]);
  const storage = { getItem: (k: string) => values.get(k) ?? null, setItem: (k: string, v: string) => void values.set(k, v), removeItem: (k: string) => void values.delete(k) };
  expect(tocInitiallyOpen(width, storage)).toBe(open);
  rememberTocOpen(!open, storage);
  expect(tocInitiallyOpen(width, storage)).toBe(!open);
});
