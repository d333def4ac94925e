// Which sheets get a tab: with a fidelity model the visible ones, else those the workbook does
// not mark hidden; all of them when that leaves none.
import type { WorkBook } from 'xlsx-js-style';
import type { SheetModel, WorkbookFidelity } from './fidelity/fidelity_model';

// The model of a sheet by name; a name such as "__proto__" is only ever data.
export const sheetModelOf = (fidelity: WorkbookFidelity | null, name: string): SheetModel | null =>
  fidelity && Object.hasOwn(fidelity.sheets, name) ? fidelity.sheets[name]! : null;

export function shownSheets(workbook: WorkBook, fidelity: WorkbookFidelity | null): number[] {
  const all = workbook.SheetNames.map((_, index) => index);
  const hidden = (index: number) => {
    const name = workbook.SheetNames[index]!;
    const modelled = sheetModelOf(fidelity, name);
    if (fidelity) return modelled ? modelled.visibility !== 'visible' : false;
    return !!workbook.Workbook?.Sheets?.[index]?.Hidden;
  };
  const shown = all.filter((index) => !hidden(index));
  return shown.length > 0 ? shown : all;
}
