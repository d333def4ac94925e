// Which addresses the editor links, opens and pastes as links, and the sources rich-link
// blocks (bookmark, audio, video, file) accept.
import { hasControlCharacter } from './image_sources.ts';

import type { RichLinkKind } from './block_insert.ts';

export type { RichLinkKind };
export const RICH_LINK_KINDS: readonly RichLinkKind[] = ['bookmark', 'audio', 'video', 'file'];

export const richLinkTitle = (kind: RichLinkKind): string => `tiru:${kind}`;

export function richLinkKind(title: unknown): RichLinkKind | null {
  if (typeof title !== 'string' || !title.startsWith('tiru:')) return null;
  const kind = title.slice(5) as RichLinkKind;
  return RICH_LINK_KINDS.includes(kind) ? kind : null;
}

function parsedUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

const isWebProtocol = (url: URL): boolean => url.protocol === 'http:' || url.protocol === 'https:';

// The normalised address of a plain http(s) link without credentials; null for anything else.
export function safeWebAddress(input: string): string | null {
  const trimmed = input.trim();
  if (trimmed === '' || hasControlCharacter(trimmed)) return null;
  const url = parsedUrl(trimmed);
  if (!url || !url.hostname || !isWebProtocol(url) || url.username || url.password) return null;
  return url.href;
}

export function hostLabel(address: string): string {
  const url = parsedUrl(address);
  return url?.hostname ? url.hostname.replace(/^www\./i, '') : address;
}

export interface PasteClipboard {
  text: string;
  html: string;
  fileCount: number;
  hasFileItems: boolean;
}

export type LinkPaste = { kind: 'pass' } | { kind: 'blocked' } | { kind: 'link'; href: string };

const SCRIPT_LIKE = /^\s*(?:javascript|vbscript|data)\s*:/i;
const CONTROL_BUT_LINE_BREAKS = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/;

export function classifyLinkPaste(clipboard: PasteClipboard): LinkPaste {
  if (clipboard.fileCount > 0 || clipboard.hasFileItems || clipboard.html.trim() !== '') return { kind: 'pass' };
  const { text } = clipboard;
  if (CONTROL_BUT_LINE_BREAKS.test(text)) return { kind: 'blocked' };
  const trimmed = text.trim();
  // Only a single token is a link candidate: prose such as "Data: 42 rows" stays text.
  if (trimmed === '' || /\s/.test(trimmed)) return { kind: 'pass' };
  if (SCRIPT_LIKE.test(trimmed)) return { kind: 'blocked' };
  if (!/^https?:\/\//i.test(trimmed)) return { kind: 'pass' };
  const url = parsedUrl(trimmed);
  if (!url || !url.hostname || !isWebProtocol(url)) return { kind: 'pass' };
  if (url.username || url.password) return { kind: 'blocked' };
  return { kind: 'link', href: url.href };
}

export type RichLinkCheck = { ok: true; href: string; label: string; title: string } | { ok: false; reason: 'empty' | 'unsafe' | 'unsupported' };

const LEADING_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const DRIVE = /^[A-Za-z]:[\\/]/;
const FALLBACK_LABELS: Record<RichLinkKind, string> = { bookmark: 'Web bookmark', audio: 'Audio', video: 'Video', file: 'File' };

function lastSegment(address: string): string {
  const url = DRIVE.test(address) ? null : parsedUrl(address);
  const segments = (url ? url.pathname : address).split(url ? '/' : /[\\/]/).filter((segment) => segment !== '');
  const last = segments[segments.length - 1] ?? '';
  if (!url) return last;
  try {
    return decodeURIComponent(last);
  } catch {
    return last;
  }
}

export function checkRichLinkSource(kind: RichLinkKind, address: string, label: string): RichLinkCheck {
  let trimmed = address.trim();
  if (trimmed === '') return { ok: false, reason: 'empty' };
  if (hasControlCharacter(trimmed)) return { ok: false, reason: 'unsafe' };
  if (kind === 'bookmark' && !LEADING_SCHEME.test(trimmed)) trimmed = `https://${trimmed}`;
  const scheme = DRIVE.test(trimmed) ? '' : (LEADING_SCHEME.exec(trimmed)?.[0].slice(0, -1).toLowerCase() ?? '');
  if (scheme === 'javascript' || scheme === 'vbscript') return { ok: false, reason: 'unsafe' };
  let href = trimmed;
  if (kind === 'bookmark') {
    const url = parsedUrl(trimmed);
    if ((scheme !== 'http' && scheme !== 'https') || !url?.hostname) return { ok: false, reason: 'unsupported' };
    href = url.href;
  } else if (scheme !== '' && !['http', 'https', 'file', 'asset'].includes(scheme)) {
    return { ok: false, reason: 'unsupported' };
  }
  const fallback = kind === 'bookmark' ? hostLabel(href) : lastSegment(href) || FALLBACK_LABELS[kind];
  return { ok: true, href, label: label.trim() || fallback, title: richLinkTitle(kind) };
}
