import { strToU8, zipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { rawZip } from '../../../support/zip_files.ts';
import { openPackage, readHyperlinkRelationships, resolveTarget } from '../../../../src/views/pptx/fonts/package_parts';

const rels = (...items: string[]) => strToU8(`<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${items.join('')}</Relationships>`);
const HYPERLINK = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink';

test('hyperlink relationships are the external ones of XML parts under ppt/', () => {
  const bytes = zipSync({
    'ppt/slides/slide1.xml': strToU8('<p:sld xmlns:p="p"/>'),
    'ppt/slides/_rels/slide1.xml.rels': rels(
      `<Relationship Id="rId2" Type="${HYPERLINK}" Target="https://example.com/a?b=1&amp;c=2" TargetMode="External"/>`,
      `<Relationship Id="rId3" Type="${HYPERLINK}" Target="slide2.xml"/>`,
      `<Relationship Id="rId4" Type="http://x/image" Target="https://example.com/i.png" TargetMode="External"/>`,
    ),
    'ppt/slideMasters/_rels/slideMaster1.xml.rels': rels(`<Relationship Id="rId9" Type="${HYPERLINK}" Target="mailto:a@b.c" TargetMode="External"/>`),
    'ppt/slideLayouts/_rels/slideLayout1.xml.rels': strToU8('<Relationships><broken'),
    '_rels/.rels': rels(`<Relationship Id="rId1" Type="${HYPERLINK}" Target="https://root.example" TargetMode="External"/>`),
    'docProps/_rels/app.xml.rels': rels(`<Relationship Id="rId1" Type="${HYPERLINK}" Target="https://outside.example" TargetMode="External"/>`),
  });
  expect(readHyperlinkRelationships(openPackage(bytes))).toEqual([
    { sourcePart: 'ppt/slides/slide1.xml', relationshipId: 'rId2', target: 'https://example.com/a?b=1&c=2' },
    { sourcePart: 'ppt/slideMasters/slideMaster1.xml', relationshipId: 'rId9', target: 'mailto:a@b.c' },
  ]);
});

describe('relationship targets', () => {
  test.each([
    ['ppt/presentation.xml', 'fonts/font1.fntdata', 'ppt/fonts/font1.fntdata'],
    ['ppt/slides/slide1.xml', '../media/image1.png', 'ppt/media/image1.png'],
    ['ppt/presentation.xml', '../../../etc/passwd', 'etc/passwd'],
    ['ppt/presentation.xml', '/ppt/fonts/a.fntdata', 'ppt/fonts/a.fntdata'],
    ['ppt/presentation.xml', './fonts/./a.fntdata', 'ppt/fonts/a.fntdata'],
  ])('%s + %s', (source, target, resolved) => expect(resolveTarget(source, target)).toBe(resolved));
});

test('an XML part above 32 MiB is not read', () => {
  const declared = 32 * 1024 * 1024 + 1;
  const parts = openPackage(
    rawZip([
      { name: 'ppt/slides/slide1.xml', data: strToU8('<big/>'), method: 0, declaredSize: declared },
      { name: 'ppt/slides/slide2.xml', data: strToU8('<a/>'), method: 0, declaredSize: 4 },
    ]),
  );
  expect([...parts.xml.keys()]).toEqual(['ppt/slides/slide2.xml']);
  expect(parts.sizes.get('ppt/slides/slide1.xml')).toBe(declared);
});
