import { expect, test } from 'vitest';
import { imageMime, resolveBookPath, splitTarget } from '../../../src/views/epub/book_paths';

test.each([
  ['OEBPS/Text/', '../Images/a.png', 'OEBPS/Images/a.png'],
  ['OEBPS/Text/', 'ch%202.xhtml', 'OEBPS/Text/ch 2.xhtml'],
  ['OEBPS/', './Text/./ch1.xhtml', 'OEBPS/Text/ch1.xhtml'],
  ['OEBPS/', '.', 'OEBPS'],
  ['', 'OEBPS//content.opf', 'OEBPS/content.opf'],
  ['a/', '../../../x.png', 'x.png'],
  ['OEBPS/', 'bad%zzname.xhtml', 'OEBPS/bad%zzname.xhtml'],
])('from %s, %s is %s', (folder, reference, expected) => {
  expect(resolveBookPath(folder, reference)).toBe(expected);
});

test.each([
  ['ch1.xhtml#sec%201', { path: 'ch1.xhtml', fragment: 'sec 1' }],
  ['ch1.xhtml', { path: 'ch1.xhtml', fragment: '' }],
  ['#top', { path: '', fragment: 'top' }],
])('target %s splits into path and fragment', (href, expected) => {
  expect(splitTarget(href)).toEqual(expected);
});

test.each([
  ['a/b.PNG', 'image/png'],
  ['c.jpeg', 'image/jpeg'],
  ['d.svg', 'image/svg+xml'],
  ['e.tiff', 'application/octet-stream'],
  ['noext', 'application/octet-stream'],
])('picture %s is typed %s', (path, mime) => {
  expect(imageMime(path)).toBe(mime);
});
