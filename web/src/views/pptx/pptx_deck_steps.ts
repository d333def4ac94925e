// The font and repair passes that run around the drawing of a deck. They do nothing yet:
// the font audit and the text and effect repairs fill these in.

export interface DeckFonts {
  // The package's external hyperlink relationships, handed to the repairs.
  hyperlinks: Map<string, string>;
  // Embedded fonts are re-applied when editing starts or stops.
  setEditing(editing: boolean): Promise<void>;
  release(): void;
}

export interface PptxDeckSteps {
  // Package fidelity and the embedded fonts the editing flag allows.
  loadPackageFonts(bytes: Uint8Array, editing: boolean): Promise<DeckFonts>;
  // The managed font pack, read once for the life of the page.
  loadFontPack(): Promise<void>;
  repairText(host: HTMLElement, hyperlinks: Map<string, string>): void;
  repairEffects(host: HTMLElement): void;
  // Started without waiting; its result is published with the file name.
  startFontAudit(host: HTMLElement, path: string): void;
}

export const NO_DECK_FONTS: DeckFonts = { hyperlinks: new Map(), setEditing: async () => undefined, release: () => undefined };

export const deckSteps: PptxDeckSteps = {
  loadPackageFonts: async () => NO_DECK_FONTS,
  loadFontPack: async () => undefined,
  repairText: () => undefined,
  repairEffects: () => undefined,
  startFontAudit: () => undefined,
};
