// The book's ZIP, read member by member with the inflated bytes counted as they come:
// a member or a whole book that inflates too far ends the reading before memory runs out.
import JSZip from 'jszip';
import { inflateMember, type InflateBudget } from '../../workers/archive/zip_members';

export const EPUB_LIMITS = {
  member: 64 * 1024 * 1024,
  total: 512 * 1024 * 1024,
};

export const TOO_LARGE = 'EPUB 太大：解压后超出上限';
export const NOT_A_ZIP = 'EPUB 损坏：不是 ZIP 文件';

export class BookArchive {
  private readonly budget: InflateBudget;

  private constructor(
    private readonly zip: JSZip,
    private readonly limits: typeof EPUB_LIMITS,
  ) {
    this.budget = { left: limits.total };
  }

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
    return inflateMember(member, this.limits.member, TOO_LARGE, this.budget);
  }

  async text(path: string): Promise<string | null> {
    const bytes = await this.bytes(path);
    return bytes && new TextDecoder().decode(bytes);
  }
}
