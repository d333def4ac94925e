// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { alignmentFromElement, controlledMarkFromElement } from '../../../src/markdown/appearance_from_html.ts';
import { singleElement } from '../../../src/markdown/rich_block.ts';

describe('appearance read from pasted HTML', () => {
  it.each([
    ['canonical red text', '<span data-tiru-text-color="red" style="color:#d83931">x</span>', { kind: 'text-color', token: 'red' }],
    ['red text in the browser rgb form', '<span data-tiru-text-color="red" style="color: rgb(216, 57, 49);">x</span>', { kind: 'text-color', token: 'red' }],
    ['background in the rgb form', '<span data-tiru-background-color="yellow" style="background-color: rgb(255, 241, 184)">x</span>', { kind: 'background-color', token: 'yellow' }],
    ['an important declaration', '<span data-tiru-text-color="red" style="color: rgb(216, 57, 49) !important">x</span>', null],
    ['two declarations', '<span data-tiru-text-color="red" style="color:#d83931; font-weight:bold">x</span>', null],
    ['another colour', '<span data-tiru-text-color="red" style="color: rgb(0, 0, 0)">x</span>', null],
    ['an extra attribute', '<span data-tiru-text-color="red" style="color:#d83931" class="c">x</span>', null],
    ['underline', '<u data-tiru-format="underline">x</u>', { kind: 'underline', token: null }],
    ['a plain u', '<u>x</u>', null],
  ])('%s', (_name, html, expected) => {
    const mark = controlledMarkFromElement(singleElement(html)!);
    expect(mark && { kind: mark.kind, token: mark.token }).toEqual(expected);
  });

  it.each([
    ['<div data-tiru-align="right"><p>x</p></div>', 'right'],
    ['<div data-tiru-align="left">x</div>', null],
    ['<div data-tiru-align="center" class="x">x</div>', null],
  ])('alignment of %s', (html, align) => {
    expect(alignmentFromElement(singleElement(html)!)).toBe(align);
  });
});
