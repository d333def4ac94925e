// Long data-URI payloads are swapped for short placeholders before parsing, so that
// documents with embedded images parse fast, and put back in the results.
const LONG_PAYLOAD = /(data:[A-Za-z0-9.+/-]*(?:;[A-Za-z0-9.+=_-]*)*,)([A-Za-z0-9+/=_%-]{256,})/g;

export interface Placeholders {
  text: string;
  restore(text: string): string;
}

export function withPlaceholders(source: string): Placeholders {
  const payloads: string[] = [];
  const text = source.replace(LONG_PAYLOAD, (_whole, head: string, payload: string) => `${head}tiru-payload-${payloads.push(payload) - 1}`);
  if (payloads.length === 0) return { text, restore: (value) => value };
  return { text, restore: (value) => value.replace(/tiru-payload-(\d+)/g, (whole, index: string) => payloads[Number(index)] ?? whole) };
}
