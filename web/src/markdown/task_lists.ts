// "[ ]" and "[x]" at the start of a list item's own text become a checkbox glyph.
const TASK_PREFIX = /^(\s*)\[( |x|X)\](\s)/;

function firstOwnText(item: Element): Text | null {
  const walker = item.ownerDocument.createTreeWalker(item, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement?.closest('li') !== item) continue;
    if ((node.textContent ?? '').trim() !== '') return node as Text;
  }
  return null;
}

export function markTaskLists(root: DocumentFragment): void {
  for (const item of Array.from(root.querySelectorAll('li'))) {
    const text = firstOwnText(item);
    const match = text ? TASK_PREFIX.exec(text.data) : null;
    if (!text || !match) continue;
    const checked = match[2] !== ' ';
    text.data = text.data.slice(match[0].length);
    item.classList.add('task-list-item');
    item.parentElement?.classList.add('contains-task-list');
    const box = item.ownerDocument.createElement('span');
    box.className = checked ? 'task-list-item-checkbox checked' : 'task-list-item-checkbox';
    box.setAttribute('role', 'checkbox');
    box.setAttribute('aria-checked', String(checked));
    box.textContent = checked ? '☑' : '◻';
    text.before(box);
  }
}
