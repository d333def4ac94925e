import { parseRange, rangePositions } from './cell_address';
import { applyTint } from './colours';
import type { SheetCells } from './sheet_cells';
import { joinCss, type Styles } from './styles';
import { child, flag, type XmlElement } from './xml_tree';

export const CELLS_PER_RANGE = 100_000;

const BUILT_IN = /^TableStyle(Light|Medium|Dark)(\d+)$/;

interface TablePlace {
  // Row and column inside the table, the header being row 0.
  row: number;
  col: number;
  lastRow: boolean;
  lastCol: boolean;
}

interface TableFlags {
  rowStripes: boolean;
  firstColumn: boolean;
  lastColumn: boolean;
}

type TableStyleRule = (place: TablePlace) => string;

// Each cell of a table part's range gets the css of its table style.
export function applyTable(table: XmlElement, styles: Styles, theme: string[], cells: SheetCells): void {
  const range = parseRange(table.attributes.ref ?? '');
  const info = child(table, 'tableStyleInfo');
  if (!range || !info) return;
  const flags: TableFlags = {
    rowStripes: flag(info.attributes.showRowStripes, true),
    firstColumn: flag(info.attributes.showFirstColumn, false),
    lastColumn: flag(info.attributes.showLastColumn, false),
  };
  const name = info.attributes.name ?? '';
  const rule = styles.tableStyles.has(name) ? customStyle(styles, name, flags) : builtInStyle(name, theme, flags);
  if (!rule) return;
  for (const { row, col } of rangePositions(range, CELLS_PER_RANGE)) {
    const css = rule({ row: row - range.top, col: col - range.left, lastRow: row === range.bottom, lastCol: col === range.right });
    cells.addCss(row, col, 'tableCss', css);
  }
}

function customStyle(styles: Styles, name: string, flags: TableFlags): TableStyleRule {
  const elements = styles.tableStyles.get(name)!;
  const applies: Record<string, (place: TablePlace) => boolean> = {
    wholeTable: () => true,
    firstRowStripe: (p) => flags.rowStripes && p.row % 2 === 1,
    secondRowStripe: (p) => flags.rowStripes && p.row > 0 && p.row % 2 === 0,
    headerRow: (p) => p.row === 0,
    totalRow: (p) => p.lastRow,
    firstColumn: (p) => flags.firstColumn && p.col === 0,
    lastColumn: (p) => flags.lastColumn && p.lastCol,
  };
  return (place) =>
    joinCss(...elements.filter((element) => applies[element.type]?.(place) && element.dxfId !== undefined).map((element) => styles.dxfs[element.dxfId!]));
}

// TableStyleLight1-21, Medium1-28 and Dark1-11 drawn in their accent colour.
function builtInStyle(name: string, theme: string[], flags: TableFlags): TableStyleRule | null {
  const match = BUILT_IN.exec(name);
  if (!match) return null;
  const [, family, number] = match;
  const accent = theme[4 + ((Number(number) - 1) % 6)] ?? '#4472C4';
  const header =
    family === 'Light'
      ? `font-weight:600;border-bottom:2px solid ${accent};color:${accent}`
      : `font-weight:600;background:${family === 'Dark' ? applyTint(accent, -0.25) : accent};color:#FFFFFF`;
  const stripe = `background:${applyTint(accent, family === 'Dark' ? 0.62 : 0.86)}`;
  return (place) => {
    if (place.row === 0) return header;
    return joinCss(
      flags.rowStripes && place.row % 2 === 0 ? stripe : undefined,
      flags.lastColumn && place.lastRow ? `border-top:2px solid ${accent};font-weight:600` : undefined,
      (flags.firstColumn && place.col === 0) || (flags.lastColumn && place.lastCol) ? 'font-weight:600' : undefined,
    );
  };
}
