import { addressOf } from './cell_address';
import type { CellModel } from './fidelity_model';
import { cellKey, SHEET_LIMITS } from './sheet_scan';
import { joinCss } from './styles';

// The sheet's cell models by A1 address; no more than the sheet's cell limit are ever made.
export class SheetCells {
  readonly byAddress: Record<string, CellModel> = {};
  // The same cells by number: looking a cell up must not build its address each time.
  private readonly byKey = new Map<number, CellModel>();

  at(row: number, col: number): CellModel | undefined {
    const key = cellKey(row, col);
    const existing = this.byKey.get(key);
    if (existing || this.byKey.size >= SHEET_LIMITS.cells) return existing;
    const cell: CellModel = { baseCss: '', contentCss: '', tableCss: '', conditionalCss: '', classes: [], title: '', icon: '' };
    this.byKey.set(key, cell);
    this.byAddress[addressOf(row, col)] = cell;
    return cell;
  }

  addClass(row: number, col: number, name: string): void {
    const cell = this.at(row, col);
    if (cell && !cell.classes.includes(name)) cell.classes.push(name);
  }

  addCss(row: number, col: number, key: 'baseCss' | 'contentCss' | 'tableCss' | 'conditionalCss', css: string): void {
    if (!css) return;
    const cell = this.at(row, col);
    if (cell) cell[key] = joinCss(cell[key], css);
  }
}
