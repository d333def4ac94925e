// What the analysis hands the sheet view: per sheet, what its table and drawing layer lay over
// the parsed values.

export type SheetVisibility = 'visible' | 'hidden' | 'veryHidden';

export interface ColumnModel {
  // 0-based, inclusive.
  min: number;
  max: number;
  widthPx: number;
  hidden: boolean;
  outlineLevel: number;
}

export interface RowModel {
  heightPx?: number;
  hidden: boolean;
  outlineLevel: number;
  collapsed: boolean;
}

export interface CellModel {
  baseCss: string;
  contentCss: string;
  tableCss: string;
  conditionalCss: string;
  classes: string[];
  title: string;
  icon: string;
}

interface DrawingCommon {
  id: string;
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  zIndex: number;
}

export interface ImageDrawing extends DrawingCommon {
  kind: 'image';
  bytes: Uint8Array;
  mime: string;
  url: string;
  mediaPath: string;
}

export type ChartType = 'column' | 'bar' | 'line' | 'area' | 'pie' | 'scatter' | 'other';

export interface ChartSeries {
  name: string;
  categories: string[];
  values: number[];
  color?: string;
}

export interface ChartModel {
  type: ChartType;
  title: string;
  series: ChartSeries[];
}

export interface ChartDrawing extends DrawingCommon {
  kind: 'chart';
  chart: ChartModel;
}

export interface ShapeDrawing extends DrawingCommon {
  kind: 'shape';
  text: string;
  fill?: string;
  border?: string;
  borderWidth: number;
  radius: number;
}

export type Drawing = ImageDrawing | ChartDrawing | ShapeDrawing;

export interface SheetModel {
  name: string;
  visibility: SheetVisibility;
  tabColor?: string;
  showGridLines: boolean;
  rightToLeft: boolean;
  freeze: { topRows: number; leftCols: number };
  defaultColWidthPx: number;
  defaultRowHeightPx: number;
  columns: ColumnModel[];
  rows: Record<number, RowModel>;
  cells: Record<string, CellModel>;
  drawings: Drawing[];
}

export interface UnplacedImage {
  id: string;
  name: string;
  bytes: Uint8Array;
  mime: string;
  url: string;
  // The member, so the page can give the picture its office URL.
  mediaPath: string;
}

export interface WorkbookFidelity {
  activeSheetName: string;
  sheets: Record<string, SheetModel>;
  unplacedImages: UnplacedImage[];
}
