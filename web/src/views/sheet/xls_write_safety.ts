// Whether writing a legacy workbook afresh would drop part of it: the writer knows only the
// workbook stream and the two property streams, and no drawings, charts or pictures.
import { compoundStream, readCompoundFile } from '../compound_file';

// The last is the compound-file writer's own empty filler.
const KEPT_STREAMS = new Set(['workbook', 'book', '\u0005summaryinformation', '\u0005documentsummaryinformation', '\u0001sh33tj5']);

// BIFF records of drawings, charts and pictures.
const LOST_RECORDS = new Map<number, string>([
  [0x00eb, 'drawings'],
  [0x00ec, 'drawings'],
  [0x005d, 'drawing objects'],
  [0x007f, 'pictures'],
  [0x00e9, 'a background picture'],
  [0x1002, 'charts'],
]);
const BOF = 0x0809;
const CHART_SHEET = 0x0020;

// What a full write would lose, or null when nothing.
export function xlsWriteLoss(bytes: Uint8Array): string | null {
  const container = readCompoundFile(bytes);
  if (!container) return 'the legacy workbook could not be read';
  for (const entry of container.entries) {
    if (entry.type === 2 && !KEPT_STREAMS.has(entry.name.toLowerCase())) return `stream ${JSON.stringify(entry.name.replace(/[\u0000-\u001f]/g, ''))}`;
  }
  const stream = compoundStream(container, 'Workbook') ?? compoundStream(container, 'Book');
  return stream ? recordLoss(stream) : 'the workbook stream is missing';
}

function recordLoss(stream: Uint8Array): string | null {
  const data = new DataView(stream.buffer, stream.byteOffset, stream.byteLength);
  for (let at = 0; at + 4 <= stream.length; ) {
    const id = data.getUint16(at, true);
    const length = data.getUint16(at + 2, true);
    const lost = LOST_RECORDS.get(id);
    if (lost) return lost;
    if (id === BOF && at + 8 <= stream.length && data.getUint16(at + 6, true) === CHART_SHEET) return 'charts';
    at += 4 + length;
  }
  return null;
}

