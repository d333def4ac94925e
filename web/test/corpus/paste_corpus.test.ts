// @vitest-environment jsdom
// HTML nobody here wrote, pasted: LibreOffice's HTML of Word files made in the test, and
// saved web pages from Debian packages. Normalising keeps every word of their text.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { AlignmentType, Document, LevelFormat, Packer, Paragraph, Table, TableCell, TableRow, TextRun } from 'docx';
import { afterAll, describe, expect, test } from 'vitest';
import { normalizePastedHtml } from '../../src/markdown/editor/paste_normalise.ts';

const soffice = ['/usr/bin/soffice', '/usr/bin/libreoffice'].find((path) => existsSync(path));
const work = mkdtempSync(join(tmpdir(), 'tiru-paste-corpus-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

// The page's words: its title, then the body text without what never shows, images as their alt text.
function visibleWords(html: string): string {
  const document = new DOMParser().parseFromString(html, 'text/html');
  const title = document.head.querySelector('title')?.textContent ?? '';
  for (const hidden of Array.from(document.body.querySelectorAll('script, style, noscript, template, iframe, object, embed, svg, math, canvas, audio, video'))) hidden.remove();
  for (const image of Array.from(document.body.querySelectorAll('img'))) image.replaceWith(image.getAttribute('alt') ?? '');
  return (title + (document.body.textContent ?? '')).replace(/\s+/g, '');
}

function pastedWords(html: string): string {
  const holder = document.createElement('div');
  holder.innerHTML = normalizePastedHtml(html).html;
  for (const image of Array.from(holder.querySelectorAll('img'))) image.replaceWith(image.getAttribute('caption') ?? '');
  return (holder.textContent ?? '').replace(/\s+/g, '');
}

const numbering = {
  config: [
    {
      reference: 'steps',
      levels: [
        { level: 0, format: LevelFormat.DECIMAL, text: '%1.', alignment: AlignmentType.START },
        { level: 1, format: LevelFormat.LOWER_LETTER, text: '%2.', alignment: AlignmentType.START },
      ],
    },
  ],
};

function wordFile(): Document {
  const item = (text: string, level: number) => new Paragraph({ text, numbering: { reference: 'steps', level } });
  return new Document({
    numbering,
    sections: [
      {
        children: [
          new Paragraph({ children: [new TextRun({ text: 'Plain start, ', bold: true }), new TextRun({ text: 'red words', color: 'D83931' }), new TextRun({ text: ' and 中文段落。' })] }),
          item('Step one', 0),
          item('Detail a', 1),
          item('Detail b', 1),
          item('Step two', 0),
          new Paragraph({ text: 'Bulleted', bullet: { level: 0 } }),
          new Table({ rows: [new TableRow({ children: [new TableCell({ children: [new Paragraph('cell A1')] }), new TableCell({ children: [new Paragraph('cell B1')] })] })] }),
          new Paragraph('The end.'),
        ],
      },
    ],
  });
}

describe.skipIf(!soffice)('LibreOffice HTML of a Word file', () => {
  test('normalises without losing text, keeps lists, the table and the palette red', { timeout: 300_000 }, async () => {
    const source = join(work, 'pasted.docx');
    writeFileSync(source, await Packer.toBuffer(wordFile()));
    execFileSync(soffice!, [`-env:UserInstallation=file://${work}/profile`, '--headless', '--norestore', '--convert-to', 'html', '--outdir', work, source], { stdio: 'ignore', timeout: 240_000 });
    const html = readFileSync(join(work, 'pasted.html'), 'utf8');
    const result = normalizePastedHtml(html);
    expect(result.degraded).toBe(true);
    expect(pastedWords(html)).toBe(visibleWords(html));
    const holder = document.createElement('div');
    holder.innerHTML = result.html;
    expect(holder.querySelector('style, meta, [style]:not([data-tiru-text-color]):not([data-tiru-background-color]), [class], font')).toBeNull();
    const words = (selector: string) => (holder.querySelector(selector)?.textContent ?? '').replace(/\s+/g, ' ');
    expect(words('ol li')).toContain('Step one');
    expect(words('ol li ol li')).toContain('Detail a');
    expect(words('td')).toContain('cell A1');
    expect(words('[data-tiru-text-color="red"]')).toBe('red words');
  });
});

const SAVED_PAGES = ['/usr/share/doc/bzip2/manual.html', '/usr/share/doc/base-passwd/users-and-groups.html', '/usr/share/doc/bc/bc.html'].filter((path) => existsSync(path));

describe.skipIf(SAVED_PAGES.length === 0)('saved web pages', () => {
  test.each(SAVED_PAGES)('%s keeps its text and nothing unsafe', (path) => {
    const html = readFileSync(path, 'utf8');
    const holder = document.createElement('div');
    holder.innerHTML = normalizePastedHtml(html).html;
    expect(pastedWords(html)).toBe(visibleWords(html));
    expect(holder.querySelector('script, style, link, meta, form, [style]:not([data-tiru-text-color]):not([data-tiru-background-color])')).toBeNull();
    expect(Array.from(holder.querySelectorAll('a')).every((link) => /^(?:https?:|mailto:|[^:]*$)/i.test(link.getAttribute('href') ?? ''))).toBe(true);
  });
});
