import { existsSync, readFileSync } from 'node:fs';
import { expect, test } from 'vitest';
import { documentText } from '../../../src/workers/pdf/pdf_text_export';
import { linesPdf } from '../../support/pdf_files';
import { openInNode } from '../../support/node_pdfjs';

// Real files through pdf.js: what reportlab draws comes back as blocks.
test('a drawn document reads back as headings, paragraphs and lists', { timeout: 60_000 }, async () => {
  const pdf = linesPdf([
    [
      [24, 'Annual Report'],
      [12, 'The first line of the body and'],
      [12, 'its second line.'],
      [18, '中文标题'],
      [12, '中文第一行'],
      [12, '中文第二行'],
    ],
    [],
    [
      [12, '• first point'],
      [12, '2) second point'],
    ],
  ]);
  const document = await openInNode(pdf);
  expect(await documentText(document, 'markdown')).toBe(
    '# Annual Report\n\nThe first line of the body and its second line.\n\n## 中文标题\n\n中文第一行中文第二行\n\n- first point\n- second point\n',
  );
  expect(await documentText(document, 'text')).toBe(
    'Annual Report\n\nThe first line of the body and its second line.\n\n中文标题\n\n中文第一行中文第二行\n\n· first point\n· second point\n',
  );
  await document.destroy();
});

// Files that Debian packages ship (scripts/deps.sh installs them).
test.each([
  ['/usr/share/doc/ghostscript/GS9_Color_Management.pdf', ['Ghostscript', 'ICC']],
  ['/usr/share/doc/libjs-pdf/examples/learning/helloworld.pdf', ['Hello, world!']],
])('%s gives its text', { timeout: 60_000 }, async (path, words) => {
  expect(existsSync(path), `${path} is missing: run scripts/deps.sh`).toBe(true);
  const document = await openInNode(new Uint8Array(readFileSync(path)));
  const text = await documentText(document, 'text');
  for (const word of words) expect(text).toContain(word);
  await document.destroy();
});
