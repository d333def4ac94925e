import { assetUrl } from '../../../bridge/asset_url';
import { readPptxFontPack } from '../../../bridge/commands/doc_commands';
import type { PptxManagedFontFile, PptxManagedFontPack } from '../../../bridge/commands/records';
import { errorText } from '../../../bridge/command_error';
import { documentFontFaces, type FontFaces } from './font_faces';

// The user's own font pack from the data folder, read once for the life of the page.

export interface ManagedFontRecord extends PptxManagedFontFile {
  status: 'loaded' | 'failed' | 'skipped';
  reason: string;
}

export interface ManagedFontPackResult {
  fonts: ManagedFontRecord[];
  warnings: string[];
}

export const PACK_READ_FAILED = '读取本机 PPTX 字体包失败：';
export const PACK_INVALID = '本机 PPTX 字体包返回了无效结构，已跳过';

export interface PackSources {
  read(): Promise<PptxManagedFontPack | null>;
  fetchFile(path: string): Promise<Response>;
  faces: FontFaces | null;
}

const bridgeSources = (): PackSources => ({
  read: readPptxFontPack,
  fetchFile: (path) => fetch(assetUrl(path)),
  faces: documentFontFaces(),
});

const isPack = (answer: unknown): answer is PptxManagedFontPack =>
  typeof answer === 'object' && answer !== null && Array.isArray((answer as PptxManagedFontPack).fonts) && Array.isArray((answer as PptxManagedFontPack).warnings);

async function loadFont(font: PptxManagedFontFile, sources: PackSources, faces: FontFaces): Promise<ManagedFontRecord> {
  try {
    const reply = await sources.fetchFile(font.path);
    if (!reply.ok) return { ...font, status: 'failed', reason: `font file request failed with status ${reply.status}` };
    await faces.add(font.family, await reply.arrayBuffer(), { weight: String(font.weight), style: font.style });
    return { ...font, status: 'loaded', reason: '' };
  } catch (error) {
    return { ...font, status: 'failed', reason: errorText(error) };
  }
}

export async function readManagedFontPack(sources: PackSources): Promise<ManagedFontPackResult> {
  let answer: unknown;
  try {
    answer = await sources.read();
  } catch (error) {
    return { fonts: [], warnings: [PACK_READ_FAILED + errorText(error)] };
  }
  if (answer === null || answer === undefined) return { fonts: [], warnings: [] };
  if (!isPack(answer)) return { fonts: [], warnings: [PACK_INVALID] };
  const { faces } = sources;
  const fonts: ManagedFontRecord[] = [];
  for (const font of answer.fonts) fonts.push(faces ? await loadFont(font, sources, faces) : { ...font, status: 'skipped', reason: 'fontface-api-unavailable' });
  return { fonts, warnings: [...answer.warnings] };
}

let pack: Promise<ManagedFontPackResult> | null = null;

export function loadManagedFontPack(): Promise<ManagedFontPackResult> {
  pack ??= readManagedFontPack(bridgeSources());
  return pack;
}
