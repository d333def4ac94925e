import { existsSync, readFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';

// The faces presentations ask for by name, shipped from openly licensed packages under our own
// family names: @font-face rules written here (with the packages' unicode ranges) and only the
// files those rules use, served under /pptx-fonts/.

export const PPTX_FONTS_FOLDER = 'pptx-fonts';
export const PPTX_FONTS_CSS = `${PPTX_FONTS_FOLDER}/pptx-fonts.css`;

const modules = fileURLToPath(new URL('../node_modules/', import.meta.url));
const BEBAS_NEUE_CYRILLIC = '/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf';

interface PackageFace {
  families: string[];
  // A style sheet of the package, relative to node_modules.
  css: string;
  weight: string;
  // Tried before the shipped file.
  local?: string;
}

const PACKAGE_FACES: PackageFace[] = [
  { families: ['Raleway'], css: '@fontsource/raleway/400.css', weight: '400' },
  { families: ['Raleway'], css: '@fontsource/raleway/700.css', weight: '700' },
  { families: ['Raleway Bold'], css: '@fontsource/raleway/700.css', weight: '400', local: 'Raleway Bold' },
  { families: ['Archivo Black'], css: '@fontsource/archivo-black/400.css', weight: '400' },
  { families: ['DM Sans'], css: '@fontsource/dm-sans/400.css', weight: '400' },
  { families: ['DM Sans'], css: '@fontsource/dm-sans/700.css', weight: '700' },
  { families: ['Bebas Neue'], css: '@fontsource/bebas-neue/400.css', weight: '400' },
  // The same design as Source Han Serif, published as Noto Serif SC.
  { families: ['思源宋体 CN Medium', 'Source Han Serif CN Medium'], css: '@fontsource/noto-serif-sc/500.css', weight: '400' },
  { families: ['思源宋体 CN', 'Source Han Serif CN'], css: '@fontsource/noto-serif-sc/500.css', weight: '500' },
  { families: ['Tiru PPTX Sans Fallback'], css: '@fontsource-variable/noto-sans-sc/wght.css', weight: '100 900' },
];

// Families no package here carries, and fonts that need a licence of their own: used when installed.
const LOCAL_ONLY: string[][] = [
  ['标小智无界黑', 'LogoSC Unbounded Sans', 'LogoSCUnboundedSans'],
  ['猫啃网烟波宋-H', 'MaoKenWangYanBoSong-H'],
  ...['45 Light', '55 Regular', '65 Medium', '75 SemiBold', '95 ExtraBold', '105 Heavy', '115 Black'].map((weight) => [`阿里巴巴普惠体 2.0 ${weight}`, `Alibaba PuHuiTi 2.0 ${weight}`]),
  ['阿里巴巴普惠体 B', 'Alibaba PuHuiTi B'],
  ['阿里巴巴普惠体 H', 'Alibaba PuHuiTi H'],
  ['TencentSans W3', '腾讯体 W3'],
  ['TencentSans W7', '腾讯体 W7'],
];

interface Slice {
  file: string;
  format: string;
  unicodeRange: string | null;
}

// The woff2 files and unicode ranges of a package style sheet's rules.
export function packageSlices(css: string): Slice[] {
  return [...css.matchAll(/@font-face\s*{([^}]*)}/g)].flatMap(([, body]) => {
    const source = /url\((?:'|")?\.\/files\/([^)'"]+\.woff2)(?:'|")?\)\s*format\('([^']+)'\)/.exec(body!);
    if (!source) return [];
    const range = /unicode-range:\s*([^;]+);/.exec(body!);
    return [{ file: source[1]!, format: source[2]!, unicodeRange: range ? range[1]!.trim() : null }];
  });
}

const quoted = (family: string) => `"${family.replace(/["\\]/g, '\\$&')}"`;

function rule(family: string, weight: string, sources: string[], unicodeRange: string | null): string {
  const range = unicodeRange ? `\n  unicode-range: ${unicodeRange};` : '';
  return `@font-face {\n  font-family: ${quoted(family)};\n  font-style: normal;\n  font-weight: ${weight};\n  font-display: block;\n  src: ${sources.join(', ')};${range}\n}\n`;
}

export interface PptxFontAssets {
  css: string;
  // Shipped name under the folder -> the file to copy.
  files: Map<string, string>;
}

export function pptxFontAssets(): PptxFontAssets {
  const files = new Map<string, string>();
  const rules: string[] = [];
  for (const face of PACKAGE_FACES) {
    const sheet = join(modules, face.css);
    for (const slice of packageSlices(readFileSync(sheet, 'utf8'))) {
      files.set(slice.file, join(dirname(sheet), 'files', slice.file));
      const sources = [...(face.local ? [`local(${quoted(face.local)})`] : []), `url(./${slice.file}) format('${slice.format}')`];
      for (const family of face.families) rules.push(rule(family, face.weight, sources, slice.unicodeRange));
    }
  }
  const cyrillic = [`local(${quoted('Bebas Neue Cyrillic')})`];
  if (existsSync(BEBAS_NEUE_CYRILLIC)) {
    files.set(basename(BEBAS_NEUE_CYRILLIC), BEBAS_NEUE_CYRILLIC);
    cyrillic.push(`url(./${basename(BEBAS_NEUE_CYRILLIC)}) format('opentype')`);
  }
  rules.push(rule('Bebas Neue Cyrillic', '400', cyrillic, null));
  for (const names of LOCAL_ONLY) for (const family of names) rules.push(rule(family, '400', names.map((name) => `local(${quoted(name)})`), null));
  return { css: rules.join('\n'), files };
}

const CONTENT_TYPES: Record<string, string> = { '.css': 'text/css', '.woff2': 'font/woff2', '.otf': 'font/otf' };

export function pptxFonts(): Plugin {
  let assets: PptxFontAssets | null = null;
  const built = () => (assets ??= pptxFontAssets());
  return {
    name: 'tiru-pptx-fonts',
    configureServer(server) {
      server.middlewares.use(`/${PPTX_FONTS_FOLDER}/`, (request, response, next) => {
        const name = decodeURIComponent((request.url ?? '').replace(/^\/+|\?.*$/g, ''));
        const file = name === basename(PPTX_FONTS_CSS) ? null : built().files.get(name);
        if (file === undefined) return next();
        response.setHeader('Content-Type', CONTENT_TYPES[name.slice(name.lastIndexOf('.'))] ?? 'application/octet-stream');
        response.end(file === null ? built().css : readFileSync(file));
      });
    },
    generateBundle() {
      const { css, files } = built();
      this.emitFile({ type: 'asset', fileName: PPTX_FONTS_CSS, source: css });
      for (const [name, file] of files) this.emitFile({ type: 'asset', fileName: `${PPTX_FONTS_FOLDER}/${name}`, source: readFileSync(file) });
    },
  };
}
