// Units of the effect pass: EMU lengths and angles read with their limits, numbers written short.

const EMU_PER_PX = 12_700;
const MAX_LENGTH_PX = 10_000;
const MAX_ANGLE = 21_600_000;

// At most four decimals, and no "-0" or exponent for tiny values.
export const number4 = (value: number) => (Math.abs(value) < 0.00005 ? '0' : String(Number(value.toFixed(4))));

// An EMU length as px, or null when absent, negative or beyond reason.
export function emuLength(text: string | undefined, fallback?: number): number | null {
  if (text === undefined) return fallback ?? null;
  const px = Number(text) / EMU_PER_PX;
  return text.trim() !== '' && Number.isFinite(px) && px >= 0 && px <= MAX_LENGTH_PX ? px : null;
}

export function angleDegrees(text: string | undefined): number | null {
  const value = Number(text);
  return text !== undefined && text.trim() !== '' && Number.isFinite(value) && value >= 0 && value <= MAX_ANGLE ? value / 60_000 : null;
}
