import { parseRangeList, rangePositions } from './cell_address';
import { readChart } from './charts';
import { type ColourContext, colourOf, paletteOf } from './colours';
import { applyConditionalFormats, CellIndex } from './conditional_formats';
import { pictureMime } from '../../office/package_pictures';
import { anchorsOf, ANCHORS_PER_PART, type DrawingParts, readAnchor } from './drawings';
import type { ChartModel, Drawing, SheetModel, SheetVisibility, UnplacedImage, WorkbookFidelity } from './fidelity_model';
import { SheetCells } from './sheet_cells';
import { sheetLayout } from './sheet_layout';
import { cellKey, type ScannedSheet, SheetScan } from './sheet_scan';
import { readStyles, type Styles } from './styles';
import { applyTable, CELLS_PER_RANGE } from './table_styles';
import { readTheme, type Theme } from './theme';
import { Utf8Pieces } from './utf8_pieces';
import { FIDELITY_LIMITS, FIDELITY_TEXTS, relationshipById, relationshipOfType, type Relationship, WorkbookPackage } from './workbook_package';
import { child, childrenNamed, flag, numberOf, path, type XmlElement } from './xml_tree';

export const MAX_SHEETS = 1_000;

export interface AnalysisOptions {
  // Pictures are left unread: their bytes stay empty and the page names them by member.
  skipPictureBytes?: boolean;
  mediaUrl?: (member: string) => string;
  limits?: typeof FIDELITY_LIMITS;
}

interface WorkbookContext {
  pkg: WorkbookPackage;
  styles: Styles;
  theme: Theme;
  colours: ColourContext;
  strings: string[];
  pictures: Map<string, { bytes: Uint8Array; url: string }>;
  charts: Map<string, ChartModel | null>;
  options: AnalysisOptions;
}

const EMPTY = new Uint8Array(0);
const VISIBILITIES: SheetVisibility[] = ['visible', 'hidden', 'veryHidden'];

export function analyseWorkbook(bytes: Uint8Array, mediaUrl?: (member: string) => string, limits = FIDELITY_LIMITS): WorkbookFidelity {
  return analysePackage(bytes, { mediaUrl, skipPictureBytes: mediaUrl !== undefined, limits });
}

export function analysePackage(bytes: Uint8Array, options: AnalysisOptions = {}): WorkbookFidelity {
  const pkg = new WorkbookPackage(bytes, options.limits);
  const workbookPart = relationshipOfType(pkg.relationships(''), '/officeDocument')?.target ?? 'xl/workbook.xml';
  const workbook = pkg.xml(workbookPart, true)!;
  const relationships = pkg.relationships(workbookPart);
  const partOf = (suffix: string, fallback: string) => relationshipOfType(relationships, suffix)?.target ?? fallback;
  const theme = readTheme(pkg.xml(partOf('/theme', 'xl/theme/theme1.xml')));
  const stylesRoot = pkg.xml(partOf('/styles', 'xl/styles.xml'));
  const colours: ColourContext = { theme: theme.colours, palette: paletteOf(stylesRoot) };
  const context: WorkbookContext = {
    pkg,
    theme,
    colours,
    styles: readStyles(stylesRoot, colours, theme),
    strings: sharedStrings(pkg.xml(partOf('/sharedStrings', 'xl/sharedStrings.xml'))),
    pictures: new Map(),
    charts: new Map(),
    options,
  };
  const entries = childrenNamed(child(workbook, 'sheets'), 'sheet').slice(0, MAX_SHEETS);
  const sheets: Record<string, SheetModel> = {};
  // In workbook order: an object puts names such as "2024" first.
  const names: string[] = [];
  for (const entry of entries) {
    const model = readSheet(entry, relationships, context);
    sheets[model.name] = model;
    names.push(model.name);
  }
  const activeTab = numberOf(path(workbook, 'bookViews', 'workbookView')?.attributes.activeTab, 0);
  return {
    activeSheetName: names[activeTab] ?? names[0] ?? '',
    sheets,
    unplacedImages: unplacedImages(context),
  };
}

function sharedStrings(root: XmlElement | null): string[] {
  // Phonetic runs (rPh) are readings, not part of the text.
  const textOf = (element: XmlElement): string =>
    element.children.map((each) => (each.name === 't' ? each.text : each.name === 'rPh' ? '' : textOf(each))).join('');
  return childrenNamed(root ?? undefined, 'si').map(textOf);
}

function readSheet(entry: XmlElement, workbookRelationships: Relationship[], context: WorkbookContext): SheetModel {
  const name = entry.attributes.name;
  const relationship = relationshipById(workbookRelationships, entry.attributes.id);
  if (!name || !relationship) throw new Error(FIDELITY_TEXTS.missingPart(entry.attributes.id ?? name ?? 'sheet'));
  const part = relationship.target;
  const scanned = scanSheet(context, part);
  const layout = sheetLayout(scanned);
  const cells = new SheetCells();
  for (const cell of scanned.cells.values()) {
    const format = cell.style === undefined ? undefined : context.styles.cellXfs[cell.style];
    if (!format) continue;
    cells.addCss(cell.row, cell.col, 'baseCss', format.base);
    cells.addCss(cell.row, cell.col, 'contentCss', format.content);
  }
  markFilterAndValidations(scanned, cells);
  const sheetRelationships = context.pkg.relationships(part);
  for (const id of scanned.tablePartIds) {
    const table = tablePart(context, relationshipById(sheetRelationships, id));
    if (table) applyTable(table, context.styles, context.theme.colours, cells);
  }
  applyConditionalFormats(scanned.conditionalBlocks, new CellIndex(scanned.cells), context.styles.dxfs, context.colours, cells);
  const view = scanned.sheetView?.attributes ?? {};
  const pane = child(scanned.sheetView, 'pane')?.attributes;
  const frozen = pane?.state === 'frozen' || pane?.state === 'frozenSplit';
  const tabColor = colourOf(child(scanned.sheetPr, 'tabColor'), context.colours);
  const state = entry.attributes.state as SheetVisibility;
  return {
    name,
    visibility: VISIBILITIES.includes(state) ? state : 'visible',
    ...(tabColor ? { tabColor } : {}),
    showGridLines: flag(view.showGridLines, true),
    rightToLeft: flag(view.rightToLeft, false),
    freeze: { topRows: frozen ? Math.max(0, Math.trunc(numberOf(pane.ySplit, 0))) : 0, leftCols: frozen ? Math.max(0, Math.trunc(numberOf(pane.xSplit, 0))) : 0 },
    defaultColWidthPx: layout.defaultColWidthPx,
    defaultRowHeightPx: layout.defaultRowHeightPx,
    columns: layout.columns,
    rows: layout.rows,
    cells: cells.byAddress,
    drawings: readDrawings(scanned, sheetRelationships, name, layout, context),
  };
}

// The sheet part is read as a stream: its sheetData may be far larger than any tree should be.
function scanSheet(context: WorkbookContext, part: string): ScannedSheet {
  const { pkg } = context;
  if (!pkg.has(part)) throw new Error(FIDELITY_TEXTS.missingPart(part));
  const limits = context.options.limits ?? FIDELITY_LIMITS;
  const scan = new SheetScan(context.strings, limits.xmlChars);
  const decoder = new Utf8Pieces();
  pkg.stream(part, Infinity, FIDELITY_TEXTS.xmlTooLarge(part), (chunk) => scan.feed(decoder.push(chunk)));
  scan.feed(decoder.end());
  return scan.end();
}

function markFilterAndValidations(scanned: ScannedSheet, cells: SheetCells): void {
  const [filter] = parseRangeList(scanned.autoFilter?.attributes.ref);
  if (filter) {
    for (const { row, col } of rangePositions({ ...filter, bottom: filter.top }, CELLS_PER_RANGE)) cells.addClass(row, col, 'has-filter');
  }
  for (const validation of scanned.validations) {
    const formula = child(validation, 'formula1')?.text;
    for (const range of parseRangeList(validation.attributes.sqref)) {
      for (const { row, col } of rangePositions(range, CELLS_PER_RANGE)) {
        cells.addClass(row, col, 'has-validation');
        const cell = cells.at(row, col);
        if (cell && formula) cell.title = `Validation: ${formula}`;
      }
    }
  }
}

function tablePart(context: WorkbookContext, relationship: Relationship | undefined): XmlElement | null {
  if (!relationship) return null;
  return context.pkg.xml(relationship.target);
}

function readDrawings(scanned: ScannedSheet, sheetRelationships: Relationship[], sheetName: string, layout: ReturnType<typeof sheetLayout>, context: WorkbookContext): Drawing[] {
  const drawings: Drawing[] = [];
  let n = 0;
  const cellValue = (row: number, col: number) => scanned.cells.get(cellKey(row, col))?.value;
  for (const id of scanned.drawingIds) {
    const part = relationshipById(sheetRelationships, id)?.target;
    const root = part ? context.pkg.xml(part, false, ANCHORS_PER_PART) : null;
    if (!part || !root) continue;
    const relationships = context.pkg.relationships(part);
    const parts: DrawingParts = {
      target: (rid) => relationshipById(relationships, rid)?.target,
      picture: (member) => picture(context, member),
      chart: (member) => chart(context, member, sheetName, cellValue),
    };
    for (const anchor of anchorsOf(root)) {
      const drawing = readAnchor(anchor, n, sheetName, layout, parts);
      n++;
      if (drawing) drawings.push(drawing);
    }
  }
  return drawings;
}

// Each picture member is read once, however many anchors show it.
function picture(context: WorkbookContext, member: string): { bytes: Uint8Array; url: string } {
  let found = context.pictures.get(member);
  if (!found) {
    const { options } = context;
    found = options.skipPictureBytes ? { bytes: EMPTY, url: options.mediaUrl?.(member) ?? '' } : { bytes: context.pkg.binary(member), url: '' };
    context.pictures.set(member, found);
  }
  return found;
}

// A chart whose part is missing is left out.
function chart(context: WorkbookContext, member: string, sheetName: string, cellValue: (row: number, col: number) => string | number | undefined): ChartModel | null {
  const key = `${sheetName}\u0000${member}`;
  if (!context.charts.has(key)) {
    const root = context.pkg.xml(member);
    context.charts.set(key, root ? readChart(root, sheetName, cellValue) : null);
  }
  return context.charts.get(key)!;
}

// Natural order: image2 before image10.
const naturalOrder = new Intl.Collator('en', { numeric: true }).compare;

function unplacedImages(context: WorkbookContext): UnplacedImage[] {
  return context.pkg
    .memberNames()
    .filter((member) => member.startsWith('xl/media/') && pictureMime(member) && !context.pictures.has(member))
    .sort(naturalOrder)
    .map((member) => {
      const { bytes, url } = picture(context, member);
      return { id: `unplaced:${member}`, name: member.slice(member.lastIndexOf('/') + 1), bytes, mime: pictureMime(member)!, url, mediaPath: member };
    });
}
