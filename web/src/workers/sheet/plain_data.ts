type Plain = Record<string, unknown>;

// Every record of a freshly cloned answer loses its prototype and its own "__proto__" key, in
// place: copying a sheet of hundreds of thousands of cells cost twice the library's own read.
// Shared records (cell styles) stay shared.
export function plainData<T>(value: T, seen = new Set<object>()): T {
  if (typeof value !== 'object' || value === null || value instanceof Date || ArrayBuffer.isView(value) || value instanceof ArrayBuffer) return value;
  if (seen.has(value)) return value;
  seen.add(value);
  if (Array.isArray(value)) {
    for (const item of value) plainData(item, seen);
    return value;
  }
  if (Object.hasOwn(value, '__proto__')) delete (value as Plain)['__proto__'];
  Object.setPrototypeOf(value, null);
  for (const key in value as Plain) plainData((value as Plain)[key], seen);
  return value;
}
