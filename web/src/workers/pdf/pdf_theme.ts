import { lightOrDark, themeColour } from '../../capture/theme_colour';

// The page's theme colours that built PDFs are painted with.
export interface PdfThemeColours {
  paper: string;
  canvas: string;
  accent: string;
  accentSoft: string;
  accentDeep: string;
  hairline: string;
}

const VARIABLES: Record<keyof PdfThemeColours, string> = {
  paper: '--c-bg-3',
  canvas: '--bg',
  accent: '--accent',
  accentSoft: '--accent-soft',
  accentDeep: '--accent-deep',
  hairline: '--hairline',
};

const LIGHT: PdfThemeColours = { paper: '#f3f2ee', canvas: '#ffffff', accent: '#7bc043', accentSoft: '#eef6e6', accentDeep: '#4a7a23', hairline: '#f2f2ef' };
const DARK: PdfThemeColours = { paper: '#1b1b19', canvas: '#1a1a1a', accent: '#b5d39d', accentSoft: '#b8d19f', accentDeep: '#81bb52', hairline: '#2d2c27' };

export function pdfThemeColours(doc: Document = document): PdfThemeColours {
  const defaults = lightOrDark(LIGHT, DARK, doc);
  const colours = { ...defaults };
  for (const name of Object.keys(VARIABLES) as (keyof PdfThemeColours)[]) colours[name] = themeColour(VARIABLES[name], defaults[name], doc);
  return colours;
}
