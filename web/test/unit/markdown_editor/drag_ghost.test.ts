// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { buildDragGhost } from '../../../src/views/markdown/drag_ghost.ts';

const block = (html: string): HTMLElement => {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  return holder.firstElementChild as HTMLElement;
};
const paragraphs = (count: number) => Array.from({ length: count }, (_, index) => block(`<p class="block-selected-multi" id="p${index}">Block ${index}</p>`));

describe('the drag ghost', () => {
  it('shows three previews, the count and the rest for ten blocks', () => {
    const ghost = buildDragGhost(paragraphs(10), 500, 1200, 'en');
    expect(ghost.querySelectorAll('.editor-block-drag-ghost__block')).toHaveLength(3);
    expect(ghost.querySelector('.editor-block-drag-ghost__count')?.textContent).toBe('10 blocks');
    expect(ghost.querySelector('.editor-block-drag-ghost__more')?.textContent).toBe('+7 blocks');
    expect(ghost.classList.contains('is-truncated')).toBe(true);
    expect(ghost.getAttribute('aria-hidden')).toBe('true');
  });

  it('names counts in Chinese', () => {
    const ghost = buildDragGhost(paragraphs(5), 500, 1200, 'zh');
    expect([ghost.querySelector('.editor-block-drag-ghost__count')?.textContent, ghost.querySelector('.editor-block-drag-ghost__more')?.textContent]).toEqual(['5 个区块', '另有 2 个区块']);
  });

  it('shows one block without a count, clean of state and controls', () => {
    const source = block('<div class="block-selected-single keep" id="x" contenteditable="true"><a href="https://e.x" id="l">link</a><button>b</button><input><span role="button">r</span><span data-tiru-drag-sensitive>s</span> text</div>');
    const ghost = buildDragGhost([source], 500, 1200, 'en');
    const clone = ghost.querySelector('.editor-block-drag-ghost__block')!;
    expect(ghost.querySelector('.editor-block-drag-ghost__count')).toBeNull();
    expect(clone.className).toBe('keep editor-block-drag-ghost__block');
    expect(clone.outerHTML).not.toMatch(/id=|href=|contenteditable|<button|<input|role=|drag-sensitive/);
    expect(clone.textContent).toBe('link text');
    expect(source.querySelector('button')).not.toBeNull();
    expect(ghost.classList.contains('is-truncated')).toBe(false);
  });

  it.each([
    ['a long text node', `<p>${'a'.repeat(400)}</p>`, `${'a'.repeat(360)}…`],
    ['text past the limit in later nodes', `<p><b>${'a'.repeat(300)}</b><i>${'b'.repeat(100)}</i><u>c</u></p>`, `${'a'.repeat(300)}${'b'.repeat(60)}…`],
    ['more than 120 elements', `<ul>${'<li>x  y</li>\n'.repeat(130)}</ul>`, `${'x y '.repeat(90).slice(0, 360)}…`],
  ])('caps %s at 360 characters', (_name, html, text) => {
    const ghost = buildDragGhost([block(html)], 500, 1200, 'en');
    expect(ghost.querySelector('.editor-block-drag-ghost__block')?.textContent).toBe(text);
    expect(ghost.classList.contains('is-truncated')).toBe(true);
  });

  it.each([
    ['a narrow source', 100, 1200, '280px'],
    ['a wide source in a narrow window', 900, 600, '568px'],
    ['a tiny window', 900, 10, '1px'],
  ])('is as wide as %s allows', (_name, width, windowWidth, expected) => {
    expect(buildDragGhost(paragraphs(1), width, windowWidth, 'en').style.width).toBe(expected);
  });
});
