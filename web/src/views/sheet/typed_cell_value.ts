// What a typed cell holds. Text becomes a number only when the number shows exactly what was
// typed: "0012", long IDs and hexadecimal stay text, since a number would lose their digits.
const NUMBER = /^[+-]?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?$/;
const MAX_SIGNIFICANT_DIGITS = 15;

export type TypedValue = { kind: 'n'; value: number } | { kind: 's'; value: string };

export function typedCellValue(text: string): TypedValue {
  const plain = text.replace(/,/g, '').trim();
  const match = NUMBER.exec(plain);
  if (match) {
    const digits = (match[1]! + (match[2]?.slice(1) ?? '')).replace(/^0+/, '');
    const value = Number(plain);
    if (digits.length <= MAX_SIGNIFICANT_DIGITS && Number.isFinite(value)) return { kind: 'n', value };
  }
  return { kind: 's', value: text };
}
