// docx-preview puts each Word section on one page however long it is; this splits the overlong ones
// by measuring the rendered blocks. Running it again on its own output changes nothing.

export interface PaginationCounters {
  sectionsBefore: number;
  pagesAfter: number;
  measuredBreaks: number;
  tablesSplit: number;
  oversizedBlocks: number;
  skippedSections: number;
}

export const PAGE_ATTRIBUTE = 'data-tiru-docx-page';
const SLACK_PX = 1;
// docx-preview's note lists carry no class of their own until the fidelity pass names them.
const NOTES = '.docx-footnotes, .docx-endnotes, section.docx > ol.docx-notes';

interface Measured {
  top: number;
  bottom: number;
}

const px = (value: string | null | undefined) => {
  const number = Number.parseFloat(value ?? '');
  return Number.isFinite(number) ? number : 0;
};

function pageHeight(section: HTMLElement, style: CSSStyleDeclaration): number {
  return px(style.minHeight) || px(section.style.minHeight) || px(style.height);
}

// Blocks in groups: a group starts at its first block's top, and a block reaching further than
// `limit` below that start begins the next group.
export function groupByHeight<T extends Measured>(blocks: T[], limit: number): T[][] {
  const groups: T[][] = [];
  let start = 0;
  for (const block of blocks) {
    const current = groups.at(-1);
    if (current && block.bottom - start <= limit + SLACK_PX) {
      current.push(block);
    } else {
      groups.push([block]);
      start = block.top;
    }
  }
  return groups;
}

const measure = <T extends Element>(element: T) => {
  const box = element.getBoundingClientRect();
  return { element, top: box.top, bottom: box.bottom };
};

const directChildren = (parent: Element, tag: string) =>
  Array.from(parent.children).filter((child) => child.tagName === tag) as HTMLElement[];

function tableRows(table: HTMLTableElement): { header: HTMLTableRowElement[]; body: HTMLTableRowElement[] } {
  const rows = Array.from(table.rows);
  return {
    header: rows.filter((row) => row.parentElement?.tagName === 'THEAD'),
    body: rows.filter((row) => row.parentElement?.tagName !== 'THEAD'),
  };
}

// A table taller than a page becomes one copy per page-full of body rows, each with the header rows.
// Measures now; the answer, when there is one, changes the page.
function tableSplit(table: HTMLTableElement, contentHeight: number): (() => number) | null {
  const box = table.getBoundingClientRect();
  if (box.height <= contentHeight + SLACK_PX) return null;
  const { header, body } = tableRows(table);
  if (header.length + body.length < 2 || body.length < 2) return null;
  if (Array.from(table.querySelectorAll('td, th')).some((cell) => (cell as HTMLTableCellElement).rowSpan > 1)) return null;
  const measuredBody = body.map(measure);
  const rowsHeight = measuredBody.reduce((sum, row) => sum + (row.bottom - row.top), 0);
  const headerHeight = header.reduce((sum, row) => sum + row.getBoundingClientRect().height, 0);
  const extra = Math.max(0, box.height - rowsHeight - headerHeight);
  const groups = groupByHeight(measuredBody, contentHeight - extra - headerHeight);
  if (groups.length < 2) return null;
  return () => {
    const copies = groups.map((group, index) => {
      const copy = table.cloneNode(false) as HTMLTableElement;
      for (const child of Array.from(table.children)) {
        if (child.tagName === 'COLGROUP' || child.tagName === 'CAPTION') copy.append(child.cloneNode(true));
      }
      if (header.length > 0) {
        const head = copy.createTHead();
        for (const row of header) {
          const repeated = row.cloneNode(true) as HTMLTableRowElement;
          if (index > 0) repeated.setAttribute('data-tiru-repeated-header', 'true');
          head.append(repeated);
        }
      }
      const bodySection = copy.createTBody();
      for (const row of group) bodySection.append(row.element);
      copy.setAttribute('data-tiru-docx-table-chunk', `${index + 1}/${groups.length}`);
      return copy;
    });
    table.replaceWith(...copies);
    return 1;
  };
}

interface PagePlan {
  height: number;
  contentHeight: number;
  article: HTMLElement;
}

// Reads every measurement before changing anything, in two rounds (tables, then blocks), so that
// the layout is computed twice for the whole document instead of once per section.
export function paginate(root: ParentNode): PaginationCounters | null {
  const sections = Array.from(root.querySelectorAll<HTMLElement>('section.docx'));
  if (sections.some((section) => section.hasAttribute(PAGE_ATTRIBUTE))) return null;
  const counters: PaginationCounters = {
    sectionsBefore: sections.length,
    pagesAfter: 0,
    measuredBreaks: 0,
    tablesSplit: 0,
    oversizedBlocks: 0,
    skippedSections: 0,
  };
  const plans = new Map<HTMLElement, PagePlan>();
  for (const section of sections) {
    const style = getComputedStyle(section);
    const height = pageHeight(section, style);
    const article = directChildren(section, 'ARTICLE')[0];
    if (article && height > 0) {
      const contentHeight = height - px(style.paddingTop) - px(style.paddingBottom);
      plans.set(section, { height, contentHeight, article });
    }
  }

  const splits = [...plans.values()].flatMap((plan) =>
    directChildren(plan.article, 'TABLE').map((table) => tableSplit(table as HTMLTableElement, plan.contentHeight)),
  );
  for (const split of splits) if (split) counters.tablesSplit += split();

  const groupsOf = new Map<HTMLElement, ReturnType<typeof measure<Element>>[][]>();
  for (const [section, plan] of plans) {
    const blocks = Array.from(plan.article.children).map(measure);
    counters.oversizedBlocks += blocks.filter((block) => block.bottom - block.top > plan.contentHeight + SLACK_PX).length;
    groupsOf.set(section, groupByHeight(blocks, plan.contentHeight));
  }

  const number = (page: HTMLElement, sectionIndex: number, height: number | null) => {
    page.setAttribute(PAGE_ATTRIBUTE, String(++counters.pagesAfter));
    page.setAttribute('data-tiru-docx-source-section', String(sectionIndex + 1));
    if (height !== null) page.style.minHeight = `${height}px`;
  };
  sections.forEach((section, sectionIndex) => {
    const plan = plans.get(section);
    if (!plan) {
      counters.skippedSections++;
      number(section, sectionIndex, null);
      return;
    }
    const groups = groupsOf.get(section)!;
    number(section, sectionIndex, plan.height);
    if (groups.length < 2) return;
    counters.measuredBreaks += groups.length - 1;
    const pages = [section];
    for (const group of groups.slice(1)) {
      const page = section.cloneNode(true) as HTMLElement;
      directChildren(page, 'ARTICLE')[0]!.replaceChildren(...group.map((block) => block.element));
      pages.at(-1)!.after(page);
      number(page, sectionIndex, plan.height);
      pages.push(page);
    }
    // Notes belong at the end of the section's last page.
    for (const page of pages.slice(0, -1)) page.querySelectorAll(NOTES).forEach((note) => note.remove());
  });
  return counters;
}
