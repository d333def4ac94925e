import { applyDrawings } from './docx_drawing_boxes';
import { SIDES, type FidelityModel } from './docx_fidelity';

export const FIDELITY_STYLE_ATTRIBUTE = 'data-tiru-docx-fidelity';

const NOTE_RULES = `.docx-wrapper .docx-notes { list-style: decimal outside; margin: 8pt 0 0; padding: 4pt 0 0 18pt;
  border-top: 0.75pt solid currentColor; font-size: 9pt; }
.docx-wrapper .docx-notes > li { display: list-item; }`;

const pt = (value: number) => `${value}pt`;

// The model's style rules, the page geometry docx-preview left unset, the note lists, the roles
// and the table cells; answers how many cells were formatted.
export function applyFidelity(root: HTMLElement, model: FidelityModel | null, styleHost: HTMLElement): number {
  styleHost.querySelector(`style[${FIDELITY_STYLE_ATTRIBUTE}]`)?.remove();
  const style = root.ownerDocument.createElement('style');
  style.setAttribute(FIDELITY_STYLE_ATTRIBUTE, '');
  style.textContent = `${model?.themeCss ?? ''}\n${NOTE_RULES}`;
  styleHost.append(style);

  const sections = Array.from(root.querySelectorAll<HTMLElement>('section.docx'));
  if (model) {
    sections.forEach((section, index) => {
      const geometry = model.sections[Math.min(index, model.sections.length - 1)]!;
      const fill = (property: 'width' | 'minHeight' | 'paddingTop' | 'paddingRight' | 'paddingBottom' | 'paddingLeft', value: number) => {
        if (!section.style[property]) section.style[property] = pt(value);
      };
      fill('width', geometry.widthPt);
      fill('minHeight', geometry.heightPt);
      fill('paddingTop', geometry.marginTopPt);
      fill('paddingRight', geometry.marginRightPt);
      fill('paddingBottom', geometry.marginBottomPt);
      fill('paddingLeft', geometry.marginLeftPt);
    });
  }
  if (model) applyDrawings(root, model.drawings);
  for (const section of sections) {
    for (const list of Array.from(section.children).filter((child) => child.tagName === 'OL')) {
      list.classList.add('docx-notes');
      list.setAttribute('aria-label', 'Footnotes or endnotes');
    }
  }
  for (const paragraph of root.querySelectorAll<HTMLElement>('p[class]')) {
    const heading = /docx_(?:heading|title)(?:_?(\d))?/i.exec(paragraph.className);
    if (heading) {
      paragraph.setAttribute('role', 'heading');
      paragraph.setAttribute('aria-level', heading[1] ?? '1');
      continue;
    }
    const list = /docx-num-[^-\s]+-(\d+)/.exec(paragraph.className);
    if (list) {
      paragraph.setAttribute('role', 'listitem');
      paragraph.setAttribute('data-docx-list-level', list[1]!);
    }
  }
  return formatTables(root, model);
}

function formatTables(root: HTMLElement, model: FidelityModel | null): number {
  let formatted = 0;
  Array.from(root.querySelectorAll<HTMLTableElement>('section.docx table')).forEach((table, index) => {
    table.setAttribute('data-tiru-docx-table', '1');
    if (!table.hasAttribute('role')) table.setAttribute('role', 'table');
    const grid = model?.tables[index];
    if (!grid) return;
    Array.from(table.rows).forEach((row, r) => {
      Array.from(row.cells).forEach((cell, c) => {
        const format = grid[r]?.[c];
        if (!format) return;
        for (const side of SIDES) {
          const border = format.borders[side];
          if (border) {
            cell.style.setProperty(`border-${side}`, border.style === 'none' ? 'none' : `${pt(border.widthPt)} ${border.style} ${border.color}`);
          }
          const padding = format.padding[side];
          if (padding !== undefined && !cell.style.getPropertyValue(`padding-${side}`)) cell.style.setProperty(`padding-${side}`, pt(padding));
        }
        if (format.fill && !cell.style.backgroundColor) cell.style.backgroundColor = format.fill;
        formatted++;
      });
    });
  });
  return formatted;
}
