// JSON tables: an array of records, each flattened into dotted keys.
type Row = Record<string, unknown>;

const isRecord = (value: unknown): value is Row => typeof value === 'object' && value !== null && !Array.isArray(value);

export function isTabularJson(text: string): boolean {
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) && value.length > 0 && value.every(isRecord);
  } catch {
    return false;
  }
}

function flattenInto(target: Row, prefix: string, record: Row): void {
  for (const [key, value] of Object.entries(record)) {
    const name = prefix ? `${prefix}.${key}` : key;
    if (isRecord(value) && Object.keys(value).length > 0) flattenInto(target, name, value);
    else if (Array.isArray(value) || isRecord(value)) target[name] = JSON.stringify(value);
    else target[name] = value;
  }
}

// The rows and their header (keys in first-seen order). Rows have no prototype, so a key
// named "__proto__" is kept as a column like any other.
export function flattenedRows(text: string): { header: string[]; rows: Row[] } {
  const value: unknown = JSON.parse(text);
  const elements = Array.isArray(value) ? value : [value];
  const header = new Set<string>();
  const rows = elements.map((element) => {
    const row = Object.create(null) as Row;
    if (isRecord(element)) flattenInto(row, '', element);
    Object.keys(row).forEach((key) => header.add(key));
    return row;
  });
  return { header: [...header], rows };
}
