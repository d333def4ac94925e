import { DebugLog } from '../../debug/debug_log';
import { loadEmbeddedFonts, type EmbeddedFontsLoad } from './fonts/embedded_fonts';
import { linkBundledFaces } from './fonts/bundled_faces';
import { auditFonts, publishFontAudit } from './fonts/font_audit';
import { documentFontFaces } from './fonts/font_faces';
import { loadManagedFontPack } from './fonts/managed_font_pack';
import { readInventory } from './fonts/package_inventory';
import { openPackage, readHyperlinkRelationships, type HyperlinkRelationship } from './fonts/package_parts';
import { repairEffects } from './repairs/effect_repairs';
import { repairText } from './repairs/text_repairs';

// The font and repair passes that run around the drawing of a deck.

export interface DeckFonts {
  // The package's external hyperlink relationships, handed to the repairs.
  hyperlinks: HyperlinkRelationship[];
  // Families of the embedded faces that loaded.
  loadedFamilies(): string[];
  // Embedded fonts are re-applied when editing starts or stops.
  setEditing(editing: boolean): Promise<void>;
  release(): void;
}

export interface PptxDeckSteps {
  // Package fidelity and the embedded fonts the editing flag allows.
  loadPackageFonts(bytes: Uint8Array, editing: boolean): Promise<DeckFonts>;
  // The bundled faces and the managed font pack, read once for the life of the page.
  loadFontPack(): Promise<void>;
  // `presentation` is the drawing library's parsed model of the deck.
  repairText(host: HTMLElement, presentation: unknown, hyperlinks: HyperlinkRelationship[]): void;
  repairEffects(host: HTMLElement, presentation: unknown): void;
  // Started without waiting; its result is published with the file name.
  startFontAudit(host: HTMLElement, path: string, fonts: DeckFonts): void;
}

export const NO_DECK_FONTS: DeckFonts = { hyperlinks: [], loadedFamilies: () => [], setEditing: async () => undefined, release: () => undefined };

// Only the newest embedded-font load keeps its faces: an older open or editing switch is let go.
let newestLoad: EmbeddedFontsLoad | null = null;
const managedFamilies = new Set<string>();

async function loadFaces(parts: ReturnType<typeof openPackage>, editing: boolean): Promise<EmbeddedFontsLoad> {
  newestLoad?.dispose();
  const pending: EmbeddedFontsLoad = { embeddedFonts: [], dispose: () => undefined };
  newestLoad = pending;
  const load = await loadEmbeddedFonts(parts, editing, documentFontFaces());
  if (newestLoad !== pending) load.dispose();
  else newestLoad = load;
  if (load.embeddedFonts.length > 0) DebugLog('pptx embedded fonts:', load.embeddedFonts);
  return load;
}

function logInventory(parts: ReturnType<typeof openPackage>): void {
  try {
    DebugLog('pptx inventory:', readInventory(parts));
  } catch (error) {
    DebugLog('pptx inventory FAILED:', String(error));
  }
}

async function loadPackageFonts(bytes: Uint8Array, editing: boolean): Promise<DeckFonts> {
  const parts = openPackage(bytes);
  const hyperlinks = readHyperlinkRelationships(parts);
  logInventory(parts);
  let load = await loadFaces(parts, editing);
  return {
    hyperlinks,
    loadedFamilies: () => load.embeddedFonts.filter((font) => font.status === 'loaded').map((font) => font.family),
    async setEditing(nowEditing) {
      load.dispose();
      load = await loadFaces(parts, nowEditing);
    },
    release: () => load.dispose(),
  };
}

async function loadFontPack(): Promise<void> {
  const [, pack] = await Promise.all([linkBundledFaces(), loadManagedFontPack()]);
  for (const font of pack.fonts) if (font.status === 'loaded') managedFamilies.add(font.family);
  if (pack.warnings.length > 0 || pack.fonts.some((font) => font.status !== 'loaded')) DebugLog('pptx managed fonts:', pack);
}

function startFontAudit(host: HTMLElement, path: string, fonts: DeckFonts): void {
  const loaded = new Set([...managedFamilies, ...fonts.loadedFamilies()]);
  const fileName = path.split(/[\\/]/).pop() ?? path;
  auditFonts(host, loaded)
    .then((result) => DebugLog('pptx font audit:', publishFontAudit(host, fileName, result)))
    .catch((error: unknown) => DebugLog('pptx font audit FAILED:', String(error)));
}

export const deckSteps: PptxDeckSteps = {
  loadPackageFonts,
  loadFontPack,
  repairText,
  repairEffects,
  startFontAudit,
};
