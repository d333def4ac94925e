import { isEmfPlusBitmap } from '../emf_plus';
import { metafilesToConvert } from '../metafile_pictures';
import { formatAutoNumber } from '../repairs/auto_numbers';
import { eachElement, relationshipsOrNone, relationshipsPart, resolveTarget, type PackageParts } from './package_parts';

// What DrawingML the package uses and how far the view draws it, for the debug log: typefaces
// named, the text elements and attributes met, and features counted by id with their support.

export type Support = 'restored' | 'native' | 'not-yet-restored' | 'nonvisual';

export interface Tally {
  count: number;
  support: Support;
}

export interface Inventory {
  xmlParts: number;
  requestedFonts: string[];
  textElements: Record<string, Tally>;
  textAttributes: Record<string, Tally>;
  features: Record<string, Tally>;
}

export const INVALID_PPTX_XML = 'invalid PPTX XML';

const RESTORED = 'restored';
const NATIVE = 'native';
const LATER = 'not-yet-restored';

// Elements (by local name) that mean one feature wherever they appear.
const ELEMENT_FEATURES: Record<string, [string, Support]> = {
  outerShdw: ['outer-shadow', RESTORED],
  innerShdw: ['inner-shadow', RESTORED],
  glow: ['glow', RESTORED],
  softEdge: ['soft-edge', RESTORED],
  reflection: ['reflection', RESTORED],
  blur: ['blur', RESTORED],
  effectDag: ['effect-graph', LATER],
  scene3d: ['3d-scene', LATER],
  sp3d: ['3d-shape', LATER],
  prstTxWarp: ['preset-text-warp', LATER],
  normAutofit: ['autofit', NATIVE],
  noAutofit: ['text-box-no-autofit', NATIVE],
  spAutoFit: ['shape-autofit-saved-geometry', NATIVE],
  alpha: ['color-alpha', RESTORED],
  lumMod: ['color-luminance-modulation', NATIVE],
  shade: ['color-shade', NATIVE],
  tint: ['color-tint', NATIVE],
  srcRect: ['picture-crop', NATIVE],
  gradFill: ['gradient-fill', NATIVE],
  custGeom: ['custom-geometry', NATIVE],
  alphaModFix: ['image-opacity', NATIVE],
  buChar: ['bullet-character', RESTORED],
  buFont: ['bullet-font', RESTORED],
  buClr: ['bullet-color', RESTORED],
  buSzPct: ['bullet-size-percentage', RESTORED],
  buSzPts: ['bullet-size-points', RESTORED],
  endParaRPr: ['empty-paragraph-properties', RESTORED],
  highlight: ['run-highlight', RESTORED],
  hlinkClick: ['hyperlink', RESTORED],
  transition: ['transition', LATER],
  timing: ['animation', LATER],
};

// Picture adjustments, inside a blip; some share their names with colour transforms.
const PICTURE_FEATURES: Record<string, string> = {
  alphaBiLevel: 'image-alpha-bilevel',
  alphaCeiling: 'image-alpha-ceiling',
  alphaFloor: 'image-alpha-floor',
  alphaInv: 'image-alpha-invert',
  alphaMod: 'image-alpha-modulate',
  alphaRepl: 'image-alpha-replace',
  biLevel: 'image-bilevel',
  clrChange: 'image-color-change',
  clrRepl: 'image-color-replace',
  duotone: 'image-duotone',
  fillOverlay: 'image-fill-overlay',
  grayscl: 'image-grayscale',
  hsl: 'image-hsl',
  lum: 'image-luminance',
  tint: 'image-tint',
  blur: 'image-blur',
};

const NONVISUAL = new Set(['extLst', 'ext', 'nvSpPr', 'cNvPr', 'cNvSpPr', 'nvPr', 'ph']);

// Attributes of text elements that mean a feature, by value where it matters.
const ATTRIBUTE_FEATURES: Record<string, (value: string) => [string, Support] | null> = {
  spc: () => ['character-spacing', RESTORED],
  lang: () => ['run-language', RESTORED],
  kumimoji: () => ['run-kumimoji', RESTORED],
  cap: () => ['run-capitalization', RESTORED],
  kern: () => ['run-kerning', RESTORED],
  strike: () => ['run-strike', RESTORED],
  baseline: () => ['run-baseline', RESTORED],
  u: (value) => (value === 'words' ? ['run-underline-complex', LATER] : ['run-underline-css', RESTORED]),
  normalizeH: () => ['run-normalize-height', LATER],
  algn: () => ['paragraph-justification', RESTORED],
  marR: () => ['paragraph-right-margin', RESTORED],
  marL: () => ['paragraph-left-margin', RESTORED],
  indent: () => ['paragraph-first-line-indent', RESTORED],
  rtl: () => ['paragraph-rtl', RESTORED],
  fontAlgn: () => ['paragraph-font-alignment', RESTORED],
  spcFirstLastPara: () => ['edge-paragraph-spacing', RESTORED],
  wrap: (value) => (value === 'none' ? ['text-no-wrap', RESTORED] : null),
  rot: () => ['text-body-rotation', RESTORED],
  numCol: () => ['text-columns', RESTORED],
  rtlCol: () => ['right-to-left-columns', RESTORED],
  upright: () => ['upright-text', RESTORED],
  anchorCtr: () => ['text-anchor-center', RESTORED],
  vert: (value) =>
    value === 'eaVert' ? ['east-asian-vertical-text', NATIVE] : value.startsWith('wordArtVert') ? ['wordart-vertical-text', LATER] : value === 'horz' ? null : ['vertical-text-orientation', RESTORED],
};

const TEXT_CONTAINERS = new Set(['txBody', 'txBody', 'txStyles', 'lstStyle', 'defaultTextStyle', 'notesStyle']);
const RUN_PROPERTIES = new Set(['rPr', 'defRPr', 'endParaRPr']);
const THEME_SKIPPED = new Set(['3d-scene', '3d-shape', 'effect-graph', 'color-alpha', 'color-luminance-modulation', 'color-shade', 'color-tint']);
const FIELD_KIND: Array<[RegExp, string]> = [
  [/^slidenum$/, 'sldNum'],
  [/^datetime/, 'dt'],
];
const METAFILE = /\.(?:emf|wmf)$/i;

// The metafile members the view shows as bitmaps: those the converter is given and turns into one.
function bitmapMetafiles(parts: PackageParts): Set<string> {
  const chosen = metafilesToConvert(parts.sizes.keys(), (name) => parts.sizes.get(name)!);
  return new Set(chosen.filter((name) => {
    const bytes = parts.read(name);
    return bytes !== null && isEmfPlusBitmap(bytes);
  }));
}

function tally(table: Record<string, Tally>, key: string, support: Support): void {
  const entry = (table[key] ??= { count: 0, support });
  entry.count++;
}

// The header-and-footer kinds a layout or master shows; every kind elsewhere.
function shownFieldKinds(text: string): Set<string> | null {
  let shown: Set<string> | null = new Set();
  eachElement(text, (name, attributes) => {
    if (name !== 'hf') return;
    shown = new Set(['dt', 'ftr', 'hdr', 'sldNum'].filter((kind) => attributes[kind] !== '0' && attributes[kind] !== 'false'));
  });
  return shown;
}

export function readInventory(parts: PackageParts): Inventory {
  const inventory: Inventory = { xmlParts: 0, requestedFonts: [], textElements: {}, textAttributes: {}, features: {} };
  const fonts = new Set<string>();
  let bitmaps: Set<string> | null = null;
  // Element and attribute names are local: "a:latin" is met as "latin".
  for (const [member, text] of parts.xml) {
    if (!/\.xml$/i.test(member) || !member.startsWith('ppt/')) continue;
    inventory.xmlParts++;
    const isTheme = member.startsWith('ppt/theme/');
    const fieldsFiltered = /^ppt\/slide(?:Layout|Master)s\//.test(member);
    const feature = (id: string, support: Support) => {
      if (!(isTheme && THEME_SKIPPED.has(id))) tally(inventory.features, id, support);
    };
    const rels = parts.xml.get(relationshipsPart(member));
    const pictures = new Map((rels === undefined ? [] : relationshipsOrNone(member, rels)).map((relationship) => [relationship.id, relationship]));
    try {
      const shown = fieldsFiltered ? shownFieldKinds(text) : null;
      eachElement(text, (name, attributes, ancestors) => {
        if ((name === 'latin' || name === 'ea' || name === 'cs' || name === 'sym') && attributes.typeface && !attributes.typeface.startsWith('+')) fonts.add(attributes.typeface);
        const parent = ancestors[ancestors.length - 1] ?? '';
        const picture = parent === 'blip' ? PICTURE_FEATURES[name] : undefined;
        const known = picture ? undefined : ELEMENT_FEATURES[name];
        if (picture) feature(picture, LATER);
        if (known) feature(...known);
        if (name === 'effectRef' && Number(attributes.idx) > 0) feature('theme-effect-reference', RESTORED);
        if (name === 'blip') {
          const target = pictures.get(attributes.embed ?? '')?.target;
          const pictureMember = target === undefined ? '' : resolveTarget(member, target);
          if (METAFILE.test(pictureMember)) {
            bitmaps ??= bitmapMetafiles(parts);
            if (bitmaps.has(pictureMember)) feature('emf-plus-bitmap', RESTORED);
            else feature('metafile-image', LATER);
          }
        }
        if (!ancestors.some((ancestor) => TEXT_CONTAINERS.has(ancestor)) && !TEXT_CONTAINERS.has(name)) return;
        tally(inventory.textElements, name, known?.[1] ?? (NONVISUAL.has(name) ? 'nonvisual' : NATIVE));
        if (RUN_PROPERTIES.has(parent)) {
          if (name === 'solidFill') feature('run-solid-text-fill', RESTORED);
          else if (name === 'noFill') feature('run-no-text-fill', RESTORED);
          else if (name === 'gradFill' || name === 'pattFill' || name === 'blipFill' || name === 'grpFill') feature('run-complex-text-fill', LATER);
          else if (name === 'ln') feature('run-text-outline-solid', RESTORED);
        }
        if (name === 'buAutoNum') {
          if (formatAutoNumber(attributes.type ?? '', 1) !== null) feature('bullet-auto-number', RESTORED);
          else feature('bullet-auto-number-complex', LATER);
        }
        if (name === 'spcPts' && parent === 'lnSpc') feature('fixed-line-spacing', RESTORED);
        if (name === 'spcPct' && ['lnSpc', 'spcBef', 'spcAft'].includes(parent)) feature('percentage-spacing', RESTORED);
        if (name === 'fld') {
          const kind = FIELD_KIND.find(([pattern]) => pattern.test(attributes.type ?? ''))?.[1];
          // The cached text is drawn; a number or date that changes with the slide is not worked out.
          if (!shown || shown.has(kind ?? 'ftr')) {
            feature('cached-field', RESTORED);
            if (kind) feature('dynamic-field', LATER);
          }
        }
        for (const [attribute, value] of Object.entries(attributes)) {
          const meaning = ATTRIBUTE_FEATURES[attribute]?.(value) ?? null;
          tally(inventory.textAttributes, `${name}@${attribute}`, meaning?.[1] ?? NATIVE);
          if (meaning) feature(...meaning);
        }
      });
    } catch {
      throw new Error(`${INVALID_PPTX_XML}: ${member}`);
    }
  }
  inventory.requestedFonts = [...fonts].sort();
  return inventory;
}
