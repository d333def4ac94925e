type NumberArray = Float32Array<ArrayBuffer> | Uint32Array<ArrayBuffer> | Uint8Array<ArrayBuffer>;

// A typed array with a fill count that doubles (or grows to what is needed) when full.
export class GrowableArray<T extends NumberArray> {
  private data: T;
  length = 0;

  constructor(
    private readonly allocate: (length: number) => T,
    capacity: number,
  ) {
    this.data = allocate(Math.max(1, Math.floor(capacity)));
  }

  reserve(extra: number): void {
    const needed = this.length + extra;
    if (needed <= this.data.length) return;
    const next = this.allocate(Math.max(this.data.length * 2, needed));
    next.set(this.data.subarray(0, this.length));
    this.data = next;
  }

  push(value: number): void {
    if (this.length === this.data.length) this.reserve(1);
    this.data[this.length++] = value;
  }

  push3(a: number, b: number, c: number): void {
    if (this.length + 3 > this.data.length) this.reserve(3);
    const data = this.data;
    data[this.length] = a;
    data[this.length + 1] = b;
    data[this.length + 2] = c;
    this.length += 3;
  }

  append(values: ArrayLike<number>): void {
    this.reserve(values.length);
    this.data.set(values, this.length);
    this.length += values.length;
  }

  // The filled part, valid until the next change.
  view(): T {
    return this.data.subarray(0, this.length) as T;
  }

  clear(): void {
    this.length = 0;
  }

  truncate(length: number): void {
    this.length = Math.min(this.length, length);
  }

  // A copy of exact length when more than an eighth is unused, else a view of the filled part.
  finish(): T {
    if (this.data.length - this.length > this.data.length / 8) {
      const exact = this.allocate(this.length);
      exact.set(this.data.subarray(0, this.length));
      return exact;
    }
    return this.data.subarray(0, this.length) as T;
  }
}

export const growableFloats = (capacity: number) =>
  new GrowableArray<Float32Array<ArrayBuffer>>((n) => new Float32Array(n), capacity);
export const growableIndices = (capacity: number) =>
  new GrowableArray<Uint32Array<ArrayBuffer>>((n) => new Uint32Array(n), capacity);
export const growableBytes = (capacity: number) =>
  new GrowableArray<Uint8Array<ArrayBuffer>>((n) => new Uint8Array(n), capacity);
