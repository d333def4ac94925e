// The book's ZIP, read member by member with the inflated bytes counted as they come:
// a member or a whole book that inflates too far ends the reading before memory runs out.
import JSZip from 'jszip';

export const EPUB_LIMITS = {
  member: 64 * 1024 * 1024,
  total: 512 * 1024 * 1024,
};

export const TOO_LARGE = 'EPUB 太大：解压后超出上限';
export const NOT_A_ZIP = 'EPUB 损坏：不是 ZIP 文件';

// JSZip's streaming read, left out of its type declarations.
interface StreamingMember {
  internalStream(type: 'uint8array'): JSZip.JSZipStreamHelper<Uint8Array>;
}

export class BookArchive {
  private inflated = 0;

  private constructor(
    private readonly zip: JSZip,
    private readonly limits: typeof EPUB_LIMITS,
  ) {}

  static async open(bytes: Uint8Array, limits = EPUB_LIMITS): Promise<BookArchive> {
    try {
      return new BookArchive(await JSZip.loadAsync(bytes), limits);
    } catch {
      throw new Error(NOT_A_ZIP);
    }
  }

  // The member's bytes, or null when the book has no such member.
  bytes(path: string): Promise<Uint8Array | null> {
    const member = this.zip.file(path);
    if (!member) return Promise.resolve(null);
    return new Promise((resolve, reject) => {
      const chunks: Uint8Array[] = [];
      let size = 0;
      const stream = (member as unknown as StreamingMember).internalStream('uint8array');
      stream
        .on('data', (chunk) => {
          size += chunk.length;
          this.inflated += chunk.length;
          if (size > this.limits.member || this.inflated > this.limits.total) {
            stream.pause();
            reject(new Error(TOO_LARGE));
            return;
          }
          chunks.push(chunk);
        })
        .on('error', reject)
        .on('end', () => resolve(joined(chunks, size)))
        .resume();
    });
  }

  async text(path: string): Promise<string | null> {
    const bytes = await this.bytes(path);
    return bytes && new TextDecoder().decode(bytes);
  }
}

function joined(chunks: Uint8Array[], size: number): Uint8Array {
  if (chunks.length === 1) return chunks[0]!;
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}
