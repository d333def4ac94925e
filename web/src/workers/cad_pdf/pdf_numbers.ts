// Numbers in PDF content: fixed decimals, no exponent, a rounded negative zero written 0.

function fixed(value: number, decimals: number): string {
  const text = value.toFixed(decimals).replace(/\.?0+$/, '');
  return text === '-0' || text === '' ? '0' : text;
}

/** Page coordinates: 2 decimals. */
export const pageNumber = (value: number): string => fixed(value, 2);
/** Matrix parts and colour components: 5 decimals. */
export const fineNumber = (value: number): string => fixed(value, 5);
