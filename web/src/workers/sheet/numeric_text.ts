// Delimited text is read as raw text; a cell becomes a number only when nothing is lost:
// leading zeros ("00123") and numbers of 16 or more digits stay text.
const DECIMAL = /^-?(0|[1-9]\d*)(\.\d+)?$/;
const MAX_DIGITS = 15;

export function numericValue(text: string): number | null {
  if (!DECIMAL.test(text)) return null;
  const digits = text.replace(/[-.]/g, '').replace(/^0+/, '');
  return digits.length <= MAX_DIGITS ? Number(text) : null;
}
