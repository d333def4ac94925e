// Whether a workbook package has cell fills for the reader's style step to look up. Without them
// (no styles part, or one without <fills>) that step fails once for every cell, which made such a
// workbook read ten times slower; and there are no cell styles to keep anyway.
import { strFromU8, unzipSync } from 'fflate';

const CONTENT_TYPES = '[Content_Types].xml';
const STYLES_PART = /<(?:\w+:)?Override\b[^>]*?PartName="\/?([^"]+)"[^>]*?ContentType="application\/vnd\.openxmlformats-officedocument\.spreadsheetml\.styles\+xml"/;
const STYLES_PART_REVERSED = /<(?:\w+:)?Override\b[^>]*?ContentType="application\/vnd\.openxmlformats-officedocument\.spreadsheetml\.styles\+xml"[^>]*?PartName="\/?([^"]+)"/;
const A_FILL = /<(?:\w+:)?fills\b[^>]*>[\s\S]*?<(?:\w+:)?fill\b/;

const member = (bytes: Uint8Array, name: string): string | null => {
  const found = unzipSync(bytes, { filter: (file) => file.name === name })[name];
  return found ? strFromU8(found) : null;
};

// Call after the ZIP guard: only the content types and the styles part are inflated.
export function packageHasCellFills(bytes: Uint8Array): boolean {
  const types = member(bytes, CONTENT_TYPES);
  const part = types && (STYLES_PART.exec(types) ?? STYLES_PART_REVERSED.exec(types))?.[1];
  const styles = part ? member(bytes, part) : null;
  return styles !== null && A_FILL.test(styles);
}
