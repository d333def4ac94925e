import { appendFan } from './face_fan';
import { boundsOfPositions, resultOfParts } from './geometry_part';
import { growableBytes, growableIndices } from './growable_array';
import { LineCarry } from './line_carry';
import { invalidModel } from './model_failure';
import type { ModelParser } from './model_parser';
import { forEachLine, NumberReader } from './number_reader';
import { PlyHeaderReader, TYPE_BYTES, type PlyElement, type PlyHeader, type PlyProperty, type PlyType } from './ply_header';

const ROLES: Record<string, number> = { x: 0, y: 1, z: 2, red: 3, green: 4, blue: 5 };
const FACE_LISTS = new Set(['vertex_indices', 'vertex_index']);
const SKIP = -1;
const FACE_LIST = -2;

interface PropertyPlan {
  property: PlyProperty;
  // 0..5 for x, y, z, red, green, blue of a vertex; FACE_LIST; or SKIP.
  role: number;
}

interface ElementPlan {
  element: PlyElement;
  properties: PropertyPlan[];
  // Bytes of a record without lists, else 0 with hasList set.
  fixedBytes: number;
  hasList: boolean;
}

function planOf(element: PlyElement): ElementPlan {
  const properties = element.properties.map((property): PropertyPlan => {
    if (element.name === 'vertex' && !property.countType) return { property, role: ROLES[property.name] ?? SKIP };
    if (element.name === 'face' && property.countType && FACE_LISTS.has(property.name)) return { property, role: FACE_LIST };
    return { property, role: SKIP };
  });
  const hasList = element.properties.some((p) => p.countType);
  const fixedBytes = hasList ? 0 : element.properties.reduce((sum, p) => sum + TYPE_BYTES[p.type], 0);
  return { element, properties, fixedBytes, hasList };
}

// Counts a file cannot hold fail before anything is allocated for them.
function checkDeclaredCounts(header: PlyHeader, size: number): void {
  const bytesLeft = size - header.length;
  let needed = 0;
  for (const element of header.elements) {
    if (header.format === 'ascii') {
      // A digit and a separator per value; a list holds at least its count.
      needed += element.count * 2 * element.properties.length;
    } else {
      const smallest = element.properties.reduce((sum, p) => sum + TYPE_BYTES[p.countType ?? p.type], 0);
      needed += element.count * smallest;
    }
  }
  // The last value of a text file may end without a separator.
  if (needed > bytesLeft + (header.format === 'ascii' ? 1 : 0)) throw invalidModel();
}

const isFloat = (type: PlyType) => type === 'float32' || type === 'float64';

// Where the records go: positions, colours and the triangle index.
class PlyGeometry {
  readonly vertexCount: number;
  readonly positions: Float32Array<ArrayBuffer>;
  readonly colors?: Uint8Array<ArrayBuffer>;
  readonly index;
  readonly corners: number[] = [];

  constructor(header: PlyHeader) {
    const vertex = header.elements.find((element) => element.name === 'vertex')!;
    const face = header.elements.find((element) => element.name === 'face');
    this.vertexCount = vertex.count;
    this.positions = new Float32Array(vertex.count * 3);
    const names = new Set(vertex.properties.map((p) => p.name));
    if (names.has('red') && names.has('green') && names.has('blue')) this.colors = new Uint8Array(vertex.count * 3);
    this.index = growableIndices(Math.max(3, (face?.count ?? 0) * 3));
  }

  vertexValue(record: number, role: number, type: PlyType, value: number): void {
    if (role < 3) {
      this.positions[record * 3 + role] = value;
    } else if (this.colors) {
      const scaled = isFloat(type) ? value * 255 : value;
      this.colors[record * 3 + role - 3] = Math.min(255, Math.max(0, Math.round(scaled)));
    }
  }

  corner(at: number, value: number): void {
    if (!Number.isInteger(value) || value < 0 || value >= this.vertexCount) throw invalidModel();
    this.corners[at] = value;
  }

  face(count: number): void {
    appendFan(this.index, this.corners, count);
  }

  finish() {
    const index = this.index.finish();
    if (index.length === 0) throw invalidModel();
    const part = {
      positions: this.positions,
      index,
      ...(this.colors ? { colors: this.colors } : {}),
      bounds: boundsOfPositions(this.positions),
      triangles: index.length / 3,
    };
    return resultOfParts([part]);
  }
}

// Which element and record the data has reached.
class RecordCursor {
  element = 0;
  record = 0;

  constructor(readonly plans: ElementPlan[]) {
    this.skipFinished();
  }

  get plan(): ElementPlan | undefined {
    return this.plans[this.element];
  }

  advance(records = 1): void {
    this.record += records;
    this.skipFinished();
  }

  private skipFinished(): void {
    while (this.element < this.plans.length && this.record >= this.plans[this.element]!.element.count) {
      this.element++;
      this.record = 0;
    }
  }

  get done(): boolean {
    return this.element >= this.plans.length;
  }
}

function readBinary(view: DataView, at: number, type: PlyType, little: boolean): number {
  switch (type) {
    case 'int8':
      return view.getInt8(at);
    case 'uint8':
      return view.getUint8(at);
    case 'int16':
      return view.getInt16(at, little);
    case 'uint16':
      return view.getUint16(at, little);
    case 'int32':
      return view.getInt32(at, little);
    case 'uint32':
      return view.getUint32(at, little);
    case 'float32':
      return view.getFloat32(at, little);
    case 'float64':
      return view.getFloat64(at, little);
  }
}

// Binary records in header order; a record cut at a piece boundary waits for the next piece.
class BinaryPlyBody {
  private readonly pending = growableBytes(1024);

  constructor(
    private readonly cursor: RecordCursor,
    private readonly geometry: PlyGeometry,
    private readonly little: boolean,
  ) {}

  push(piece: Uint8Array): void {
    if (this.pending.length === 0) {
      const used = this.readRecords(piece);
      this.pending.append(piece.subarray(used));
      return;
    }
    this.pending.append(piece);
    const bytes = this.pending.view();
    const rest = bytes.slice(this.readRecords(bytes));
    this.pending.clear();
    this.pending.append(rest);
  }

  // Answers how many bytes whole records used.
  private readRecords(bytes: Uint8Array): number {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const end = bytes.length;
    let p = 0;
    for (let plan = this.cursor.plan; plan; plan = this.cursor.plan) {
      if (!plan.hasList) {
        const fitting = plan.fixedBytes === 0 ? Infinity : Math.floor((end - p) / plan.fixedBytes);
        const records = Math.min(fitting, plan.element.count - this.cursor.record);
        if (records === 0) break;
        if (plan.element.name === 'vertex') this.readVertices(view, p, plan, records);
        p += records * plan.fixedBytes;
        this.cursor.advance(records);
        continue;
      }
      const recordEnd = this.measure(view, p, end, plan);
      if (recordEnd < 0) break;
      this.readListRecord(view, p, plan);
      p = recordEnd;
      this.cursor.advance();
    }
    return p;
  }

  private readVertices(view: DataView, start: number, plan: ElementPlan, records: number): void {
    const first = this.cursor.record;
    for (let r = 0; r < records; r++) {
      let at = start + r * plan.fixedBytes;
      for (const { property, role } of plan.properties) {
        if (role >= 0) this.geometry.vertexValue(first + r, role, property.type, readBinary(view, at, property.type, this.little));
        at += TYPE_BYTES[property.type];
      }
    }
  }

  // The end of a record with lists, or -1 when it goes past the bytes at hand.
  private measure(view: DataView, start: number, end: number, plan: ElementPlan): number {
    let p = start;
    for (const { property } of plan.properties) {
      if (!property.countType) {
        p += TYPE_BYTES[property.type];
        continue;
      }
      if (p + TYPE_BYTES[property.countType] > end) return -1;
      const count = readBinary(view, p, property.countType, this.little);
      if (!Number.isInteger(count) || count < 0) throw invalidModel();
      p += TYPE_BYTES[property.countType] + count * TYPE_BYTES[property.type];
    }
    return p <= end ? p : -1;
  }

  private readListRecord(view: DataView, start: number, plan: ElementPlan): void {
    const little = this.little;
    let p = start;
    for (const { property, role } of plan.properties) {
      if (!property.countType) {
        if (role >= 0) this.geometry.vertexValue(this.cursor.record, role, property.type, readBinary(view, p, property.type, little));
        p += TYPE_BYTES[property.type];
        continue;
      }
      const count = readBinary(view, p, property.countType, little);
      p += TYPE_BYTES[property.countType];
      const itemBytes = TYPE_BYTES[property.type];
      if (role === FACE_LIST) {
        for (let k = 0; k < count; k++) this.geometry.corner(k, readBinary(view, p + k * itemBytes, property.type, little));
        this.geometry.face(count);
      }
      p += count * itemBytes;
    }
  }

  finish(): void {}
}

// One record per line, values separated by blanks.
class AsciiPlyBody {
  private readonly reader = new NumberReader();
  private readonly lines = new LineCarry((bytes, start, end) =>
    forEachLine(bytes, start, end, (from, to) => this.readLine(bytes, from, to)),
  );

  constructor(
    private readonly cursor: RecordCursor,
    private readonly geometry: PlyGeometry,
  ) {}

  push(piece: Uint8Array): void {
    this.lines.push(piece);
  }

  finish(): void {
    this.lines.finish();
  }

  private readLine(bytes: Uint8Array, from: number, to: number): void {
    const plan = this.cursor.plan;
    const reader = this.reader;
    reader.reset(bytes, from, to);
    if (!plan || reader.atEnd()) return;
    for (const { property, role } of plan.properties) {
      const value = this.number();
      if (!property.countType) {
        if (role >= 0) this.geometry.vertexValue(this.cursor.record, role, property.type, value);
        continue;
      }
      if (!Number.isInteger(value) || value < 0) throw invalidModel();
      for (let k = 0; k < value; k++) {
        const item = this.number();
        if (role === FACE_LIST) this.geometry.corner(k, item);
      }
      if (role === FACE_LIST) this.geometry.face(value);
    }
    this.cursor.advance();
  }

  private number(): number {
    const value = this.reader.read();
    if (Number.isNaN(value)) throw invalidModel();
    return value;
  }
}

// PLY, streamed: the header first, then the records as they arrive.
export class PlyParser implements ModelParser {
  private readonly headerReader = new PlyHeaderReader();
  private body: { push(piece: Uint8Array): void; finish(): void } | null = null;
  private cursor: RecordCursor | null = null;
  private geometry: PlyGeometry | null = null;

  constructor(private readonly size: number) {}

  push(piece: Uint8Array): void {
    if (this.body) {
      this.body.push(piece);
      return;
    }
    const dataStart = this.headerReader.push(piece);
    if (dataStart < 0) return;
    const header = this.headerReader.header();
    checkDeclaredCounts(header, this.size);
    this.cursor = new RecordCursor(header.elements.map(planOf));
    this.geometry = new PlyGeometry(header);
    this.body =
      header.format === 'ascii'
        ? new AsciiPlyBody(this.cursor, this.geometry)
        : new BinaryPlyBody(this.cursor, this.geometry, header.format === 'binary_little_endian');
    this.body.push(piece.subarray(dataStart));
  }

  finish() {
    if (!this.body || !this.cursor || !this.geometry) throw invalidModel();
    this.body.finish();
    if (!this.cursor.done) throw invalidModel();
    return this.geometry.finish();
  }
}
