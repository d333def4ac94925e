import { addressOf } from './cell_address';
import type { CellModel } from './fidelity_model';
import { SHEET_LIMITS } from './sheet_scan';
import { joinCss } from './styles';

// The sheet's cell models by A1 address; no more than the sheet's cell limit are ever made.
export class SheetCells {
  readonly byAddress: Record<string, CellModel> = {};
  private count = 0;

  at(row: number, col: number): CellModel | undefined {
    const address = addressOf(row, col);
    const existing = this.byAddress[address];
    if (existing || this.count >= SHEET_LIMITS.cells) return existing;
    this.count++;
    return (this.byAddress[address] = { baseCss: '', contentCss: '', tableCss: '', conditionalCss: '', classes: [], title: '', icon: '' });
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
