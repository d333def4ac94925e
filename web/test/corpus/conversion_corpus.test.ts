// @vitest-environment jsdom
// Documents written by others through the save-as converters: the CommonMark spec's text to
// Word and back, and Word and Excel files that LibreOffice writes from generated documents.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import markdownIt from 'markdown-it';
import { afterAll, describe, expect, test } from 'vitest';
import { docxToMarkdown, docxToText, markdownToDocx } from '../../src/conversion/document_export';
import { convertSheet } from '../../src/workers/sheet/sheet_conversions';
import { commonmarkCorpus } from './markdown_corpus';

type Counts = Record<string, number>;

// What a Markdown text holds, by kind of element.
function features(markdown: string): Counts {
  const counts: Counts = {};
  const count = (name: string) => (counts[name] = (counts[name] ?? 0) + 1);
  const walk = (tokens: ReturnType<ReturnType<typeof markdownIt>['parse']>) => {
    for (const token of tokens) {
      if (token.type.endsWith('_open') || ['fence', 'code_block', 'hr', 'html_block', 'html_inline', 'image', 'code_inline'].includes(token.type)) count(token.type.replace(/_open$/, ''));
      if (token.children) walk(token.children);
    }
  };
  walk(markdownIt({ html: true }).parse(markdown, {}));
  return counts;
}

// The kinds of element of which fewer came back than went in, with the counts.
function lossList(before: Counts, after: Counts): string[] {
  return Object.keys(before)
    .filter((name) => (after[name] ?? 0) < before[name]!)
    .sort()
    .map((name) => `${name} ${before[name]} -> ${after[name] ?? 0}`);
}

describe('the CommonMark spec through Word', () => {
  const spec = commonmarkCorpus().find((document) => document.name === 'spec.txt')!.text;

  test('its headings and prose survive; the loss list names what Word cannot hold', { timeout: 300_000 }, async () => {
    const back = await docxToMarkdown(await markdownToDocx(spec));
    const lost = lossList(features(spec), features(back)).map((entry) => entry.split(' ')[0]);
    // Word keeps their look but no structure the Word reader maps back: quotes are indented
    // bordered paragraphs, code shaded paragraphs in a code font, rules a bordered empty
    // paragraph. Two bold runs come back split or with typographic quotes.
    expect(lost).toEqual(['blockquote', 'code_block', 'code_inline', 'fence', 'hr', 'strong']);
    const headings = [...spec.matchAll(/^#{1,6} +(.+)$/gm)].map((match) => match[1]!.trim());
    const backText = back.replace(/\\/g, '');
    for (const heading of headings) expect(backText).toContain(heading.replace(/\\/g, ''));
    expect(backText).toContain('CommonMark');
  });
});

const soffice = ['/usr/bin/soffice', '/usr/bin/libreoffice'].find((path) => existsSync(path));
const work = mkdtempSync(join(tmpdir(), 'tiru-conversion-corpus-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

// LibreOffice run headless with a profile of its own, converting one file in the work folder.
function libreOfficeConvert(name: string, content: string | Uint8Array, target: string, inputFilter: string[] = []): Uint8Array {
  const source = join(work, name);
  writeFileSync(source, content);
  const args = [`-env:UserInstallation=file://${work}/profile`, '--headless', '--norestore', ...inputFilter, '--convert-to', target, '--outdir', work, source];
  execFileSync(soffice!, args, { stdio: 'ignore', timeout: 240_000 });
  return new Uint8Array(readFileSync(source.replace(/\.[^.]+$/, `.${target.split(':')[0]}`)));
}

describe.skipIf(!soffice)('files LibreOffice writes', () => {
  const paragraphs = ['Quarterly report', '第一季度的收入增长了百分之十二。', 'Contact: Zoë Ångström <zoe@example.com> & partners', 'Tabs\tand  double  spaces'];

  test('a Word file keeps its text through the Word readers', { timeout: 300_000 }, async () => {
    const html = `<!doctype html><html><head><meta charset="utf-8"></head><body><h1>${paragraphs[0]}</h1>${paragraphs
      .slice(1)
      .map((text) => `<p>${text.replace(/&/g, '&amp;').replace(/</g, '&lt;')}</p>`)
      .join('')}<ul><li>first item</li><li>second item</li></ul></body></html>`;
    const bytes = libreOfficeConvert('letter.html', html, 'docx:MS Word 2007 XML');
    const text = await docxToText(bytes);
    for (const paragraph of paragraphs.slice(0, 3)) expect(text).toContain(paragraph);
    const markdown = await docxToMarkdown(bytes);
    expect(markdown).toContain('第一季度的收入增长了百分之十二。');
    expect(markdown).toMatch(/first item[\s\S]*second item/);
  });

  test('a Word file we write is read by LibreOffice with its text, each ordered list numbered from 1', { timeout: 300_000 }, async () => {
    const markdown = `# ${paragraphs[0]}\n\n${paragraphs[1]} [link](https://example.com/?a=1&b=2)\n\n1. one\n2. two\n\nbetween\n\n1. again\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n> quoted\n`;
    const text = new TextDecoder().decode(libreOfficeConvert('written.docx', await markdownToDocx(markdown), 'txt:Text'));
    const lines = text.replace(/^\uFEFF/, '').split(/\r?\n/).map((line) => line.trim()).filter(Boolean);
    expect(lines).toEqual([paragraphs[0], `${paragraphs[1]} link`, '1. one', '2. two', 'between', '1. again', 'a', 'b', '1', '2', 'quoted']);
  });

  test('an Excel file keeps its cells through the sheet conversions', { timeout: 300_000 }, () => {
    const rows = [
      ['名称', 'amount', 'code'],
      ['苹果', '12.5', 'A-001'],
      ['"quoted, with comma"', '-3', 'Zoë'],
    ];
    const csv = rows.map((row) => row.join(',')).join('\n') + '\n';
    const bytes = libreOfficeConvert('sheet.csv', csv, 'xlsx:Calc MS Excel 2007 XML', ['--infilter=CSV:44,34,76,1']);
    expect(convertSheet({ kind: 'workbook', bytes }, 'csv')).toBe('名称,amount,code\n苹果,12.5,A-001\n"quoted, with comma",-3,Zoë');
    expect(JSON.parse(convertSheet({ kind: 'workbook', bytes }, 'json') as string)).toEqual([
      { 名称: '苹果', amount: 12.5, code: 'A-001' },
      { 名称: 'quoted, with comma', amount: -3, code: 'Zoë' },
    ]);
  });
});
