import { eotToTtf, parseEotMetadata } from 'mtx-decompressor';
import { errorText } from '../../../bridge/command_error';
import { type FontFaces } from './font_faces';
import { eachElement, relationshipsOrNone, resolveTarget, type PackageParts } from './package_parts';

// Fonts a presentation carries in Embedded OpenType form, decoded and registered under the
// family the presentation names, within size limits and the fonts' embedding permissions.

export type FontVariant = 'regular' | 'bold' | 'italic' | 'boldItalic';

export interface EmbeddedFontMetadata {
  familyName: string;
  styleName: string;
  permissions: number;
  weight: number;
  italic: boolean;
}

export interface EmbeddedFontRecord {
  family: string;
  variant: FontVariant;
  path?: string;
  status: 'loaded' | 'failed' | 'blocked' | 'skipped';
  reason: string;
  metadata?: EmbeddedFontMetadata;
}

export const EMBEDDED_FONT_LIMITS = {
  entries: 32,
  storedBytes: 20_971_520,
  storedTotal: 52_428_800,
  decodedBytes: 31_457_280,
  decodedTotal: 104_857_600,
};

const PRESENTATION = 'ppt/presentation.xml';
const PRESENTATION_RELS = 'ppt/_rels/presentation.xml.rels';
const VARIANTS: readonly FontVariant[] = ['regular', 'bold', 'italic', 'boldItalic'];

// Embedding permissions, the low four bits of fsType.
const RESTRICTED = 0x2;
const PREVIEW_PRINT = 0x4;
const EDITABLE = 0x8;

interface FontEntry {
  family: string;
  variant: FontVariant;
  relationshipId: string;
}

function fontEntries(presentation: string): FontEntry[] {
  const entries: FontEntry[] = [];
  let family = '';
  let variants: Array<{ variant: FontVariant; relationshipId: string }> = [];
  const flush = () => {
    if (family) for (const { variant, relationshipId } of variants) entries.push({ family, variant, relationshipId });
    family = '';
    variants = [];
  };
  eachElement(presentation, (name, attributes, ancestors) => {
    if (name === 'embeddedFont') flush();
    if (ancestors.at(-1) !== 'embeddedFont') return;
    if (name === 'font') family = (attributes.typeface ?? '').trim();
    else if ((VARIANTS as readonly string[]).includes(name) && attributes.id) variants.push({ variant: name as FontVariant, relationshipId: attributes.id });
  });
  flush();
  return entries;
}

export interface EmbeddedFontsLoad {
  embeddedFonts: EmbeddedFontRecord[];
  // Removes every face this load added; later calls do nothing.
  dispose(): void;
}

// The Embedded OpenType reader; tests stand in for the decoder to reach sizes no small fixture can.
export interface EotDecoder {
  parseEotMetadata(bytes: Uint8Array): EmbeddedFontMetadata;
  eotToTtf(bytes: Uint8Array): Uint8Array;
}

export const MTX_DECODER: EotDecoder = { parseEotMetadata, eotToTtf };

export async function loadEmbeddedFonts(parts: PackageParts, editing: boolean, faces: FontFaces | null, decoder: EotDecoder = MTX_DECODER): Promise<EmbeddedFontsLoad> {
  const removals: Array<() => void> = [];
  let disposed = false;
  const load: EmbeddedFontsLoad = {
    embeddedFonts: [],
    dispose() {
      if (disposed) return;
      disposed = true;
      for (const remove of removals.splice(0)) remove();
    },
  };
  const presentation = parts.xml.get(PRESENTATION);
  const rels = parts.xml.get(PRESENTATION_RELS);
  if (presentation === undefined || rels === undefined) return load;
  const targets = new Map(relationshipsOrNone(PRESENTATION_RELS, rels).filter((r) => !r.external).map((r) => [r.id, resolveTarget(PRESENTATION, r.target)]));
  const totals = { stored: 0, decoded: 0 };
  const entries = fontEntries(presentation);
  for (const [index, entry] of entries.entries()) {
    const record = await loadEntry(entry, index, { parts, editing, faces, decoder, targets, totals });
    if (record.remove) {
      if (disposed) record.remove();
      else removals.push(record.remove);
    }
    load.embeddedFonts.push(record.font);
  }
  return load;
}

interface EntryContext {
  parts: PackageParts;
  editing: boolean;
  faces: FontFaces | null;
  decoder: EotDecoder;
  targets: Map<string, string>;
  totals: { stored: number; decoded: number };
}

async function loadEntry(entry: FontEntry, index: number, context: EntryContext): Promise<{ font: EmbeddedFontRecord; remove?: () => void }> {
  const { family, variant } = entry;
  const answer = (status: EmbeddedFontRecord['status'], reason: string, extra: Partial<EmbeddedFontRecord> = {}) => ({ font: { family, variant, ...extra, status, reason } });
  if (index >= EMBEDDED_FONT_LIMITS.entries) return answer('skipped', 'font-count-limit');
  const path = context.targets.get(entry.relationshipId);
  if (!path?.startsWith('ppt/') || !context.parts.sizes.has(path)) return answer('failed', 'missing-font-part', path ? { path } : {});
  if (!context.faces) return answer('skipped', 'fontface-api-unavailable', { path });
  const stored = context.parts.sizes.get(path)!;
  context.totals.stored += stored;
  if (stored > EMBEDDED_FONT_LIMITS.storedBytes || context.totals.stored > EMBEDDED_FONT_LIMITS.storedTotal) return answer('blocked', 'compressed-size-limit', { path });
  let metadata: EmbeddedFontMetadata | undefined;
  try {
    const bytes = context.parts.read(path);
    if (!bytes) return answer('failed', 'missing-font-part', { path });
    const header = context.decoder.parseEotMetadata(bytes);
    metadata = { familyName: header.familyName, styleName: header.styleName, permissions: header.permissions, weight: header.weight, italic: header.italic };
    const permissions = header.permissions & 0xf;
    if (permissions & RESTRICTED) return answer('blocked', 'restricted-license', { path, metadata });
    if (context.editing && permissions & PREVIEW_PRINT && !(permissions & EDITABLE)) return answer('blocked', 'preview-print-only-in-edit-mode', { path, metadata });
    const font = context.decoder.eotToTtf(bytes);
    context.totals.decoded += font.byteLength;
    if (font.byteLength > EMBEDDED_FONT_LIMITS.decodedBytes || context.totals.decoded > EMBEDDED_FONT_LIMITS.decodedTotal) return answer('blocked', 'decoded-size-limit', { path, metadata });
    const italic = variant === 'italic' || variant === 'boldItalic';
    const bold = variant === 'bold' || variant === 'boldItalic';
    const remove = await context.faces.add(family, font, { weight: bold ? '700' : '400', style: italic ? 'italic' : 'normal' });
    return { ...answer('loaded', '', { path, metadata }), remove };
  } catch (error) {
    return answer('failed', errorText(error), metadata ? { path, metadata } : { path });
  }
}
