// Where the Word and sheet views get the package they show: the whole file once, or, for a
// package above 256 MiB, the native side's skeleton with its pictures served one by one.

export const LARGE_PACKAGE_BYTES = 268_435_456;
export const RANGE_PIECE_BYTES = 8_388_608;
const LARGE_EXTENSIONS = ['.docx', '.xlsx', '.xlsm'];

export interface OfficeSource {
  bytes: Uint8Array;
  // Null for a large package: its original has not been read.
  original: Uint8Array | null;
  mediaUrl?: (member: string) => string;
  readOriginal(): Promise<Uint8Array>;
}

// What the source needs of the native side and the page; bound to the bridge by the views.
export interface OfficeSourceServices {
  // The program's command bridge is present.
  inApplication: boolean;
  // The file's size, or null when it cannot be learnt.
  fileSize(path: string): Promise<number | null>;
  fingerprint(path: string): Promise<string>;
  readIndex(path: string): Promise<ArrayBuffer>;
  readRange(path: string, offset: number, length: number): Promise<ArrayBuffer>;
  fileUrl(path: string): string;
  fetch(url: string, init: RequestInit): Promise<Response>;
}

export interface OfficeLoadRequest {
  path: string;
  generation: number;
  sourceBytes?: Uint8Array | null;
  changedMessage?: string;
}

function hex(text: string): string {
  let out = '';
  for (const byte of new TextEncoder().encode(text)) out += byte.toString(16).padStart(2, '0');
  return out;
}

// office://localhost/<package path in hex>.<member in hex>?revision=<generation>
export function officeMediaUrl(packagePath: string, memberPath: string, generation: number): string {
  const member = memberPath.startsWith('/') ? memberPath.slice(1) : memberPath;
  return `office://localhost/${hex(packagePath)}.${hex(member)}?revision=${generation}`;
}

// The asset URL with the revision, so that a reopened document is never served from a cache.
export function revisionUrl(url: string, generation: number): string {
  if (!Number.isFinite(generation) || generation <= 0) return url;
  return `${url}${url.includes('?') ? '&' : '?'}tiru-revision=${Math.trunc(generation)}`;
}

const takesSkeleton = (path: string) => LARGE_EXTENSIONS.some((extension) => path.toLowerCase().endsWith(extension));

export const OFFICE_SOURCE_SIZES = { large: LARGE_PACKAGE_BYTES, piece: RANGE_PIECE_BYTES };

export async function loadOfficeSource(
  request: OfficeLoadRequest,
  services: OfficeSourceServices,
  sizes = OFFICE_SOURCE_SIZES,
): Promise<OfficeSource> {
  const { path, generation, sourceBytes } = request;
  if (!sourceBytes && services.inApplication && takesSkeleton(path)) {
    const size = await services.fileSize(path);
    if (size !== null && size > sizes.large) {
      return loadLarge(path, generation, size, request.changedMessage ?? 'Source changed', services, sizes.piece);
    }
  }
  const bytes = sourceBytes ? sourceBytes.slice() : await fetchWhole(path, generation, services);
  return { bytes, original: bytes, readOriginal: async () => bytes };
}

async function fetchWhole(path: string, generation: number, services: OfficeSourceServices): Promise<Uint8Array> {
  const response = await services.fetch(revisionUrl(services.fileUrl(path), generation), { cache: 'no-store' });
  if (!response.ok) throw new Error(`Office read failed: ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

async function loadLarge(
  path: string,
  generation: number,
  size: number,
  changedMessage: string,
  services: OfficeSourceServices,
  pieceBytes: number,
): Promise<OfficeSource> {
  const expected = await services.fingerprint(path);
  const bytes = new Uint8Array(await services.readIndex(path));
  const unchanged = async () => {
    if ((await services.fingerprint(path)) !== expected) throw new Error(changedMessage);
  };
  return {
    bytes,
    original: null,
    mediaUrl: (member) => officeMediaUrl(path, member, generation),
    async readOriginal() {
      await unchanged();
      const whole = new Uint8Array(size);
      // One piece in flight, so the page never holds more than the file and that piece.
      for (let offset = 0; offset < size; offset += pieceBytes) {
        const piece = await services.readRange(path, offset, Math.min(pieceBytes, size - offset));
        whole.set(new Uint8Array(piece), offset);
      }
      await unchanged();
      return whole;
    },
  };
}
