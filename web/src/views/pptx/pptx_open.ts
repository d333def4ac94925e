import { init } from 'pptx-preview';
import { DebugLog } from '../../debug/debug_log';
import { guardOfficePackageInWorker } from '../../workers/reader_workers';
import { isCompoundFile } from '../compound_file';
import type { OfficeSourceServices } from '../office/office_package_source';
import { readLegacyPresentation } from './legacy_ppt';
import { convertMetafilesInWorker, type ConvertMetafiles } from './metafile_pictures';
import { deckSteps, NO_DECK_FONTS, type DeckFonts, type PptxDeckSteps } from './pptx_deck_steps';
import { SLIDE_BOX, takeSnapshot } from './pptx_editing';
import { packagePictures } from './pptx_fallback';
import { sanitisePackage } from './pptx_sanitise';
import { readPresentation } from './pptx_source';
import { attachVideoPlayback, type VideoLabels, type VideoPlayback } from './pptx_videos';
import { errorText } from '../../bridge/command_error';

// One opening of a deck: read, legacy or drawn, and when the drawing library gives up, the
// pictures the package carries. Everything it makes is released with `release`.

export const SETTLE_MS = 800;
export const IMAGE_DECODE_FAILED = 'pptx-image-decode-failed';

export interface LegacyPageSlide {
  texts: string[];
  pictures: string[];
}

export type DeckShown =
  | { phase: 'legacy'; slides: LegacyPageSlide[] }
  | { phase: 'drawn'; bytes: Uint8Array; slideNames: string[]; hasText: boolean }
  | { phase: 'images'; pictures: string[] }
  | { phase: 'empty' };

export interface DeckOpenRequest {
  path: string;
  generation: number;
  sourceBytes?: Uint8Array | null;
  host: HTMLElement;
  editing: boolean;
  signal: AbortSignal;
  labels: VideoLabels;
  services: OfficeSourceServices;
  convert?: ConvertMetafiles;
  steps?: PptxDeckSteps;
}

const MIN_WIDTH = 480;
const MAX_WIDTH = 1280;

// The drawing library's model, which it does not type: the slides' part names and its media URLs.
interface PreviewModel {
  slideCount: number;
  pptx?: { slides?: Array<{ name?: string }>; medias?: Record<string, string> };
  preview(file: ArrayBuffer): Promise<unknown>;
  destroy(): void;
}

export class DeckResources {
  private releases: Array<() => void> = [];
  videos: VideoPlayback | null = null;
  fonts: DeckFonts | null = null;

  onRelease(release: () => void): void {
    this.releases.push(release);
  }

  objectUrl(blob: Blob): string {
    const url = URL.createObjectURL(blob);
    this.onRelease(() => URL.revokeObjectURL(url));
    return url;
  }

  release(): void {
    for (const release of this.releases.splice(0).reverse()) {
      try {
        release();
      } catch (error) {
        DebugLog('pptx release FAILED:', String(error));
      }
    }
  }
}

function stillCurrent(signal: AbortSignal): void {
  if (signal.aborted) throw signal.reason ?? new DOMException('superseded', 'AbortError');
}

const pause = (ms: number, signal: AbortSignal) =>
  new Promise<void>((resolve, reject) => {
    const timer = setTimeout(resolve, ms);
    signal.addEventListener('abort', () => {
      clearTimeout(timer);
      reject(signal.reason);
    });
  });

function legacyPage(bytes: Uint8Array, resources: DeckResources): DeckShown {
  const presentation = readLegacyPresentation(bytes);
  const urls = presentation.pictures.map((blob) => (blob ? resources.objectUrl(blob) : null));
  const slides = presentation.slides.map(({ texts, images }) => ({
    texts,
    pictures: images.map((index) => urls[index]).filter((url): url is string => !!url),
  }));
  return { phase: 'legacy', slides };
}

export function viewportSize(hostWidth: number): { width: number; height: number } {
  const width = Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, hostWidth - 32));
  return { width, height: Math.round((width * 9) / 16) };
}

// Every picture of the drawn slides decoded; the first that cannot be ends the open.
async function decodePictures(host: HTMLElement): Promise<void> {
  await Promise.all(
    Array.from(host.querySelectorAll('img')).map((image) =>
      typeof image.decode === 'function'
        ? image.decode().catch(() => Promise.reject(new Error(IMAGE_DECODE_FAILED)))
        : image.complete
          ? Promise.resolve()
          : new Promise<void>((resolve, reject) => {
              image.addEventListener('load', () => resolve(), { once: true });
              image.addEventListener('error', () => reject(new Error(IMAGE_DECODE_FAILED)), { once: true });
            }),
    ),
  );
}

// Null when the package cannot be handed to the drawing library at all.
async function draw(request: DeckOpenRequest, bytes: Uint8Array, fonts: DeckFonts, resources: DeckResources): Promise<PreviewModel | null> {
  const { host, signal } = request;
  const steps = request.steps ?? deckSteps;
  const { bytes: drawable, malformed } = await sanitisePackage(bytes, request.convert ?? convertMetafilesInWorker);
  stillCurrent(signal);
  if (malformed !== null) {
    DebugLog('pptx FALLBACK to images:', { malformed });
    return null;
  }
  const previewer = init(host, { ...viewportSize(host.clientWidth), mode: 'list' }) as unknown as PreviewModel;
  resources.onRelease(() => {
    for (const url of Object.values(previewer.pptx?.medias ?? {})) if (url.startsWith('blob:')) URL.revokeObjectURL(url);
    host.replaceChildren();
  });
  try {
    await previewer.preview(drawable.slice().buffer);
    stillCurrent(signal);
    resources.videos = attachVideoPlayback(host, request.labels);
    resources.videos.setEditing(request.editing);
    steps.repairText(host, previewer.pptx, fonts.hyperlinks);
    steps.repairEffects(host, previewer.pptx);
    await host.ownerDocument.fonts?.ready;
    stillCurrent(signal);
    steps.startFontAudit(host, request.path, fonts);
  } catch (error) {
    stillCurrent(signal);
    DebugLog('pptx preview() threw:', errorText(error));
  }
  return previewer;
}

function fallback(bytes: Uint8Array, host: HTMLElement, resources: DeckResources): DeckShown {
  resources.videos?.release();
  resources.videos = null;
  host.replaceChildren();
  const pictures = packagePictures(bytes);
  if (pictures.length === 0) return { phase: 'empty' };
  return { phase: 'images', pictures: pictures.map(({ bytes: data, type }) => resources.objectUrl(new Blob([data as Uint8Array<ArrayBuffer>], { type }))) };
}

function drawnSlideCount(previewer: PreviewModel): number {
  try {
    return previewer.slideCount;
  } catch {
    return 0;
  }
}

export async function openDeck(request: DeckOpenRequest, resources: DeckResources): Promise<DeckShown> {
  const { host, signal } = request;
  const steps = request.steps ?? deckSteps;
  const read = await readPresentation(request, request.services);
  stillCurrent(signal);
  if (isCompoundFile(read)) return legacyPage(read, resources);
  const bytes = await guardOfficePackageInWorker(read, { signal });
  const fonts = await steps.loadPackageFonts(bytes, request.editing).catch((error: unknown) => {
    DebugLog('pptx package fidelity FAILED:', String(error));
    return null;
  });
  stillCurrent(signal);
  if (fonts) {
    resources.fonts = fonts;
    resources.onRelease(() => fonts.release());
  }
  await steps.loadFontPack().catch((error: unknown) => DebugLog('pptx font pack FAILED:', String(error)));
  stillCurrent(signal);
  const previewer = await draw(request, bytes, fonts ?? NO_DECK_FONTS, resources);
  if (!previewer) return fallback(bytes, host, resources);
  await pause(SETTLE_MS, signal);
  const slides = drawnSlideCount(previewer);
  if (slides >= 1 && host.querySelectorAll(SLIDE_BOX).length >= slides) {
    await decodePictures(host);
    stillCurrent(signal);
    const slideNames = (previewer.pptx?.slides ?? []).map((slide) => (slide.name ?? '').replace(/^\/+/, ''));
    return { phase: 'drawn', bytes, slideNames, hasText: takeSnapshot(host, 0).length > 0 };
  }
  DebugLog('pptx FALLBACK to images:', { slides, boxes: host.querySelectorAll(SLIDE_BOX).length });
  return fallback(bytes, host, resources);
}
