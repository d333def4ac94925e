// An HTML table as a GFM pipe table. A table with merged columns cannot be one: its cells
// are paired as field and content instead.
const cellText = (cell: Element): string => {
  const parts = cell.querySelectorAll(':scope > p, :scope > div, :scope > li');
  const texts = (parts.length > 0 ? [...parts] : [cell]).map((part) => (part.textContent ?? '').replace(/\s+/g, ' ').trim());
  return texts
    .filter((text) => text !== '')
    .join('<br>')
    .replace(/\|/g, '\\|');
};

function directRows(table: Element): Element[] {
  return [...table.children].flatMap((child) => {
    if (child.localName === 'tr') return [child];
    return ['thead', 'tbody', 'tfoot'].includes(child.localName) ? [...child.children].filter((row) => row.localName === 'tr') : [];
  });
}

const cellsOf = (row: Element) => [...row.children].filter((cell) => cell.localName === 'td' || cell.localName === 'th');
const line = (cells: string[]) => `| ${cells.join(' | ')} |`;

export function gfmTable(table: Element): string {
  const rows = directRows(table).map(cellsOf);
  if (rows.length === 0) return '';
  const merged = rows.some((cells) => cells.some((cell) => Number(cell.getAttribute('colspan') ?? '1') !== 1));
  const texts = rows.map((cells) => cells.map(cellText));
  let lines: string[];
  if (merged) {
    const pairs = texts.flatMap((cells) => Array.from({ length: Math.ceil(cells.length / 2) }, (_, k) => line([cells[2 * k] ?? '', cells[2 * k + 1] ?? ''])));
    lines = ['| 字段 | 内容 |', '| --- | --- |', ...pairs];
  } else {
    const width = Math.max(...texts.map((cells) => cells.length));
    if (width === 0) return '';
    const padded = texts.map((cells) => [...cells, ...Array<string>(width - cells.length).fill('')]);
    lines = [line(padded[0]!), line(Array<string>(width).fill('---')), ...padded.slice(1).map(line)];
  }
  return `\n\n${lines.join('\n')}\n\n`;
}
