// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { growImageRow, imageLayoutBlock, imageRow, isImageRow, layoutImageOf, type LayoutImage } from '../../../src/markdown/layout_images.ts';
import { buildLayout, parseLayout, serializeLayout } from '../../../src/markdown/layout_columns.ts';

const image = (src: string, caption = '', ratio = 1.5): LayoutImage => ({ src, caption, ratio });

describe('images as layout blocks', () => {
  it.each([
    ['source, caption and ratio', image('a.png', 'A "cat" <b> & co', 1.5), '<figure data-tiru-image="1" data-tiru-ratio="1.5"><img src="a.png" alt="A &quot;cat&quot; &lt;b&gt; &amp; co"></figure>'],
    ['no caption', image('a.png', ''), '<figure data-tiru-image="1" data-tiru-ratio="1.5"><img src="a.png"></figure>'],
    ['a ratio out of range', image('a.png', 'c', 250), '<figure data-tiru-image="1"><img src="a.png" alt="c"></figure>'],
    ['a ratio that is not a number', image('a.png', 'c', Number.NaN), '<figure data-tiru-image="1"><img src="a.png" alt="c"></figure>'],
  ])('%s', (_name, input, html) => {
    const block = imageLayoutBlock(input);
    expect(block?.html).toBe(html);
  });

  it('refuses an unsafe source', () => {
    expect(imageLayoutBlock(image('javascript:alert(1)'))).toBeNull();
  });

  it.each([
    ['the alt as caption', '<figure data-tiru-image="1" data-tiru-ratio="2"><img src="a.png" alt="cap" title="t"></figure>', image('a.png', 'cap', 2)],
    ['the title without alt', '<figure data-tiru-image="1"><img src="a.png" title="t"></figure>', image('a.png', 't', 1)],
  ])('reads back %s', (_name, html, expected) => {
    expect(layoutImageOf({ kind: 'image', html })).toEqual(expected);
  });
});

describe('image rows', () => {
  const row = imageRow([image('a.png'), image('b.png')])!;
  it('places two images side by side with equal widths, and reopens identical', () => {
    expect([row.widths, isImageRow(row)]).toEqual([[5000, 5000], true]);
    const source = serializeLayout(row);
    const reopened = parseLayout(source);
    expect(reopened.ok && serializeLayout(reopened.model)).toBe(source);
  });
  it.each([
    ['one image', [image('a.png')]],
    ['four images', [image('a.png'), image('b.png'), image('c.png'), image('d.png')]],
  ])('refuses %s', (_name, images) => {
    expect(imageRow(images)).toBeNull();
  });
  it('grows a row of two at either end', () => {
    const srcOf = (model: ReturnType<typeof growImageRow>) => model?.columns.map((column) => layoutImageOf(column.blocks[0]!)?.src);
    expect(srcOf(growImageRow(row, image('c.png'), 'last'))).toEqual(['a.png', 'b.png', 'c.png']);
    expect(srcOf(growImageRow(row, image('c.png'), 'first'))).toEqual(['c.png', 'a.png', 'b.png']);
    expect(growImageRow(row, image('c.png'), 'last')?.widths).toEqual([3334, 3333, 3333]);
  });
  it.each([
    ['a fourth image', imageRow([image('a.png'), image('b.png'), image('c.png')])!],
    ['a layout with text in it', buildLayout([[{ kind: 'paragraph', html: '<p>x</p>' }], [imageLayoutBlock(image('b.png'))!]])!],
  ])('refuses %s', (_name, model) => {
    expect(growImageRow(model, image('d.png'), 'last')).toBeNull();
  });
});
