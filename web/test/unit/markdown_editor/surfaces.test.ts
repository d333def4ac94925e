// @vitest-environment jsdom
import type { EditorView } from '@milkdown/kit/prose/view';
import { afterEach, describe, expect, it } from 'vitest';
import { activeSurface, selectionToolbarMayShow, slashMenuMayShow, type Surface } from '../../../src/views/markdown/surface_owner.ts';
import { isSwallowedClick, sendSyntheticClick, SWALLOW_AFTER_SYNTHETIC_MS } from '../../../src/views/markdown/synthetic_click.ts';

afterEach(() => {
  document.body.replaceChildren();
  window.getSelection()?.removeAllRanges();
});

function editorWith(html: string): EditorView {
  document.body.innerHTML = html;
  const dom = document.querySelector<HTMLElement>('.ProseMirror') ?? document.body.appendChild(Object.assign(document.createElement('div'), { className: 'ProseMirror' }));
  return { dom } as unknown as EditorView;
}

describe('surface ownership', () => {
  it.each<[string, string, Surface | null]>([
    ['nothing open', '<div class="ProseMirror"><p>x</p></div>', null],
    ['the block menu before the link toolbar', '<div class="tiru-link-toolbar"></div><div class="tiru-block-menu"></div>', 'block-menu'],
    ['a closed slash menu', '<div id="tiru-slash-command-menu" hidden></div>', null],
    ['an open slash menu', '<div id="tiru-slash-command-menu"></div>', 'slash-menu'],
    ['the kit slash menu hidden for our own', '<div class="milkdown-slash-menu" data-show="true" data-tiru-suppressed></div>', null],
    ['a hidden link preview', '<div class="milkdown-link-preview" data-show="false"></div>', null],
    ['a shown link preview', '<div class="milkdown-link-preview" data-show="true"></div>', 'link-tooltip'],
    ['a selected image block', '<div class="ProseMirror"><div class="milkdown-image-block selected"></div></div>', 'node-toolbar'],
    ['the node toolbar and the link toolbar', '<div class="editor-node-toolbar"></div><div class="tiru-link-toolbar"></div>', 'link-toolbar'],
  ])('%s', (_name, html, expected) => {
    expect(activeSurface(editorWith(html))).toBe(expected);
  });

  it('a selection or key inside a code editor belongs to the node toolbar, even over open menus', () => {
    const view = editorWith('<div class="tiru-block-menu"></div><div class="ProseMirror"><div class="cm-editor"><span id="code">x</span></div><p id="text">y</p></div>');
    const code = document.getElementById('code')!;
    expect(activeSurface(view, code)).toBe('node-toolbar');
    expect(activeSurface(view, document.getElementById('text'))).toBe('block-menu');
    window.getSelection()!.collapse(code.firstChild, 0);
    expect(activeSurface(view)).toBe('node-toolbar');
  });

  it.each<[Surface | null, boolean, boolean]>([
    [null, true, true],
    ['link-toolbar', true, false],
    ['link-tooltip', true, false],
    ['slash-menu', false, true],
    ['node-toolbar', false, false],
    ['block-menu', false, false],
  ])('with %s the selection toolbar may show: %s, the slash menu: %s', (surface, selection, slash) => {
    expect([selectionToolbarMayShow(surface), slashMenuMayShow(surface)]).toEqual([selection, slash]);
  });
});

describe('synthetic cell clicks', () => {
  it('the synthetic click passes, and only the first real click inside the window is swallowed', () => {
    const outer = document.body.appendChild(document.createElement('div'));
    const cell = outer.appendChild(document.createElement('td'));
    const reached: string[] = [];
    outer.addEventListener('click', (event) => reached.push(isSwallowedClick(event, 1100) ? 'swallowed' : 'handled'));
    sendSyntheticClick(cell, 1000);
    cell.click();
    cell.click();
    expect(reached).toEqual(['handled', 'swallowed', 'handled']);
  });

  it('a real click after the window is handled', () => {
    const cell = document.body.appendChild(document.createElement('td'));
    let realClick: Event | null = null;
    sendSyntheticClick(cell, 0);
    cell.addEventListener('click', (event) => (realClick = event));
    cell.click();
    expect(isSwallowedClick(realClick!, SWALLOW_AFTER_SYNTHETIC_MS)).toBe(false);
  });
});
