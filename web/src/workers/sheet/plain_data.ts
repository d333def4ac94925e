type Plain = Record<string, unknown>;

// A deep copy in which every record has no prototype and no own "__proto__" key. Records the
// source shares (cell styles) stay shared, so the copy is no larger than the original.
export function plainData<T>(value: T, seen = new Map<object, unknown>()): T {
  if (typeof value !== 'object' || value === null || value instanceof Date || ArrayBuffer.isView(value) || value instanceof ArrayBuffer) return value;
  const known = seen.get(value);
  if (known !== undefined) return known as T;
  if (Array.isArray(value)) {
    const copy: unknown[] = [];
    seen.set(value, copy);
    for (const item of value) copy.push(plainData(item, seen));
    return copy as T;
  }
  const copy = Object.create(null) as Plain;
  seen.set(value, copy);
  for (const key of Object.keys(value)) if (key !== '__proto__') copy[key] = plainData((value as Plain)[key], seen);
  return copy as T;
}
