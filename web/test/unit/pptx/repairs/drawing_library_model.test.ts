// @vitest-environment jsdom
import { expect, test } from 'vitest';
import { repairEffects } from '../../../../src/views/pptx/repairs/effect_repairs';
import { readModel } from '../../../../src/views/pptx/repairs/presentation_model';
import { repairText } from '../../../../src/views/pptx/repairs/text_repairs';
import { deck } from '../../../support/pptx_files.ts';
import { drawWithPreview } from '../../../support/pptx_preview_draw.ts';

// pptx-preview is pinned: its parsed presentation is what both passes read. A reference deck
// drawn by it here names every path they depend on, so an upgrade that moves one fails here.

const typeOf = (value: unknown) => (Array.isArray(value) ? 'array' : value === null ? 'null' : typeof value);

// The type at each path; "[0]" takes the first item.
function shapeAt(root: unknown, paths: string[]): Record<string, string> {
  return Object.fromEntries(
    paths.map((path) => {
      let value: unknown = root;
      for (const step of path.split('.')) value = step === '[0]' ? (value as unknown[] | undefined)?.[0] : (value as Record<string, unknown> | undefined)?.[step];
      return [path, typeOf(value)];
    }),
  );
}

test('the reference deck parses into the model the repairs read, and both passes repair it once', async () => {
  const bytes = await deck((slide) => {
    slide.addText(
      [
        { text: 'First paragraph', options: { breakLine: true, bullet: { type: 'number' } } },
        { text: 'Second paragraph', options: { bullet: { type: 'number' }, fontFace: 'Calibri' } },
      ],
      { x: 1, y: 1, w: 4, h: 2, lineSpacing: 30 },
    );
    slide.addShape('rect', { x: 6, y: 1, w: 2, h: 1, fill: { color: '4472C4' }, shadow: { type: 'outer', angle: 45, blur: 3, offset: 5, color: '000000', opacity: 0.5 } });
  });
  const { host, presentation: pptx } = await drawWithPreview(bytes);
  expect(
    shapeAt(pptx, [
      'slides',
      'defaultTextStyleSource',
      'slides.[0].name',
      'slides.[0].nodes',
      'slides.[0].source',
      'slides.[0].slideLayout.nodes',
      'slides.[0].slideLayout.name',
      'slides.[0].slideMaster.nodes',
      'slides.[0].slideMaster.source',
      'slides.[0].theme.source',
      'slides.[0].nodes.[0].offset.x',
      'slides.[0].nodes.[0].extend.h',
      'slides.[0].nodes.[0].rotate',
      'slides.[0].nodes.[0].source.p:txBody',
      'slides.[0].nodes.[0].textBody.paragraphs.[0].rows.[0].text',
      'slides.[0].nodes.[0].textBody.paragraphs.[0].props',
      'slides.[0].nodes.[0].textBody.paragraphs.[0].inheritProps',
      'slides.[0].nodes.[0].textBody.paragraphs.[0].inheritRProps',
      'slides.[0].nodes.[0].source.p:txBody.a:p.[0].attrs.order',
    ]),
  ).toEqual({
    slides: 'array',
    defaultTextStyleSource: 'object',
    'slides.[0].name': 'string',
    'slides.[0].nodes': 'array',
    'slides.[0].source': 'object',
    'slides.[0].slideLayout.nodes': 'array',
    'slides.[0].slideLayout.name': 'string',
    'slides.[0].slideMaster.nodes': 'array',
    'slides.[0].slideMaster.source': 'object',
    'slides.[0].theme.source': 'object',
    'slides.[0].nodes.[0].offset.x': 'number',
    'slides.[0].nodes.[0].extend.h': 'number',
    'slides.[0].nodes.[0].rotate': 'number',
    'slides.[0].nodes.[0].source.p:txBody': 'object',
    'slides.[0].nodes.[0].textBody.paragraphs.[0].rows.[0].text': 'string',
    'slides.[0].nodes.[0].textBody.paragraphs.[0].props': 'object',
    'slides.[0].nodes.[0].textBody.paragraphs.[0].inheritProps': 'object',
    'slides.[0].nodes.[0].textBody.paragraphs.[0].inheritRProps': 'object',
    'slides.[0].nodes.[0].source.p:txBody.a:p.[0].attrs.order': 'number',
  });
  expect(readModel(pptx)).not.toBeNull();
  expect(host.querySelector('.pptx-preview-slide-wrapper-0 .slide-wrapper > .shape-wrapper > .text-wrapper > div > p')).not.toBeNull();
  const text = repairText(host, pptx, []);
  const effects = repairEffects(host, pptx);
  // Boxes are matched: the runs get their font lists, the numbers their form and the shape its shadow.
  expect(text.fontFamilyRuns).toBeGreaterThan(0);
  expect(text.lineSpacing).toBeGreaterThan(0);
  expect(effects.outerShadows).toBe(1);
  const once = host.innerHTML;
  repairText(host, pptx, []);
  repairEffects(host, pptx);
  expect(host.innerHTML).toBe(once);
}, 60_000);
