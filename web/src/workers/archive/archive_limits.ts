// Packed data from the user's files is untrusted: these caps keep a bomb from exhausting the page.
export const ARCHIVE_LIMIT = 1024 * 1024 * 1024;
export const MEMBER_LIMIT = 64 * 1024 * 1024;

// Failure texts that are interface keys; the views translate them.
export const ARCHIVE_TOO_LARGE = 'archiveTooLarge';
export const MEMBER_TOO_LARGE = 'archiveMemberTooLarge';
export const MEMBER_MISSING = 'archiveMemberMissing';

// A failure that carries one of the keys above.
export class LimitError extends Error {}
