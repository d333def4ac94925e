// A CSV or TSV file saved again as delimited text is written as UTF-8. A file that was in
// another encoding gets a byte-order mark, so spreadsheet programs do not read it as a legacy code page.
import type { TextEncoding } from '../documents/opened_document';

const BOM = '\uFEFF';

export function delimitedTextCopy(text: string, encoding: TextEncoding): string {
  return encoding === 'UTF-8' || text.startsWith(BOM) ? text : BOM + text;
}
