import { DEFAULT_THEME_COLOURS, drawingColour, THEME_SLOTS } from './colours';
import { child, childrenNamed, path, type XmlElement } from './xml_tree';

export interface Theme {
  colours: string[];
  majorFont: string;
  minorFont: string;
}

const EAST_ASIAN_SCRIPTS = ['Hans', 'Hant', 'Jpan', 'Hang'];

function typefaceOf(font: XmlElement | undefined, fallback: string): string {
  const east = child(font, 'ea')?.attributes.typeface;
  if (east) return east;
  const scripted = childrenNamed(font, 'font').find((each) => EAST_ASIAN_SCRIPTS.includes(each.attributes.script ?? '') && each.attributes.typeface);
  return scripted?.attributes.typeface ?? (child(font, 'latin')?.attributes.typeface || fallback);
}

export function readTheme(root: XmlElement | null): Theme {
  const elements = path(root ?? undefined, 'themeElements');
  const scheme = child(elements, 'clrScheme');
  const fonts = child(elements, 'fontScheme');
  return {
    colours: THEME_SLOTS.map((slot, i) => drawingColour(child(scheme, slot)) ?? DEFAULT_THEME_COLOURS[i]!),
    majorFont: typefaceOf(child(fonts, 'majorFont'), 'Aptos Display'),
    minorFont: typefaceOf(child(fonts, 'minorFont'), 'Aptos'),
  };
}
