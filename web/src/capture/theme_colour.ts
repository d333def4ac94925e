// Colours of the page's theme, as "#" and six lower-case hex digits.

const HEX = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i;
const RGB = /^rgba?\(\s*([^)]*)\)$/i;

const hex2 = (n: number) => Math.max(0, Math.min(255, Math.round(n))).toString(16).padStart(2, '0');

function channel(text: string): number | null {
  const value = parseFloat(text);
  if (Number.isNaN(value)) return null;
  return text.trim().endsWith('%') ? (value / 100) * 255 : value;
}

// A three- or six-digit hex colour, or rgb()/rgba() that is not fully transparent; else null.
export function plainHexColour(value: string): string | null {
  const text = value.trim();
  const hex = HEX.exec(text);
  if (hex) {
    const digits = hex[1]!.toLowerCase();
    return '#' + (digits.length === 3 ? [...digits].map((d) => d + d).join('') : digits);
  }
  const rgb = RGB.exec(text);
  if (!rgb) return null;
  const parts = rgb[1]!.split(/\s*[,/]\s*|\s+/).filter((part) => part !== '');
  if (parts.length < 3 || parts.length > 4) return null;
  const alpha = parts[3]?.trim();
  if (alpha !== undefined && parseFloat(alpha) === 0) return null;
  const channels = parts.slice(0, 3).map(channel);
  if (channels.some((c) => c === null)) return null;
  return '#' + channels.map((c) => hex2(c!)).join('');
}

// A custom property of the document's root element as a plain colour, else the fallback.
export function themeColour(name: string, fallback: string, doc: Document = document): string {
  const value = doc.defaultView?.getComputedStyle(doc.documentElement).getPropertyValue(name) ?? '';
  return plainHexColour(value) ?? fallback;
}

export function lightOrDark<T>(light: T, dark: T, doc: Document = document): T {
  return doc.documentElement.getAttribute('data-theme') === 'dark' ? dark : light;
}
