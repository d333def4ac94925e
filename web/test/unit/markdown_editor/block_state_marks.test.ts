// @vitest-environment jsdom
import { expect, test } from 'vitest';
import { markBlockState, unmarkBlockState } from '../../../src/views/markdown/block_state_marks.ts';

test.each([
  { name: 'a block with no other state loses the status description', classes: '', describedBy: null, after: null },
  { name: 'a block still selected keeps it', classes: 'block-selected-multi', describedBy: 'tiru-block-state-status', after: 'tiru-block-state-status' },
  { name: 'a description of its own stays', classes: '', describedBy: 'own-note', after: 'own-note' },
])('the menu-target state comes and goes: $name', ({ classes, describedBy, after }) => {
  const element = document.createElement('p');
  element.className = classes;
  if (describedBy) element.setAttribute('aria-describedby', describedBy);
  markBlockState(element, 'block-menu-target');
  expect(element.classList.contains('block-menu-target')).toBe(true);
  expect(element.getAttribute('aria-describedby')!.split(' ')).toEqual([...new Set([...(describedBy ?? '').split(' ').filter(Boolean), 'tiru-block-state-status'])]);
  unmarkBlockState(element, 'block-menu-target');
  expect(element.classList.contains('block-menu-target')).toBe(false);
  expect(element.getAttribute('aria-describedby')).toBe(after);
});
