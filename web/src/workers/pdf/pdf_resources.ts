// The data pdf.js asks for while reading (character maps, standard fonts, its WebAssembly
// decoders), served from the interface's own assets by manifest lookup: nothing else is fetched.

export const PDFJS_ASSET_ROOT = '/pdfjs/';

export type PdfResourceKind = 'cMapUrl' | 'standardFontDataUrl' | 'wasmUrl';

export const RESOURCE_FOLDERS: Record<PdfResourceKind, 'cmaps' | 'standard_fonts' | 'wasm'> = {
  cMapUrl: 'cmaps',
  standardFontDataUrl: 'standard_fonts',
  wasmUrl: 'wasm',
};

export type PdfResourceManifest = Record<'cmaps' | 'standard_fonts' | 'wasm', readonly string[]>;

export type ResourceFetch = (url: string) => Promise<{ ok: boolean; status: number; arrayBuffer(): Promise<ArrayBuffer> }>;

// The file's URL when the manifest lists it, else the "unavailable" failure.
export function resourceUrl(manifest: PdfResourceManifest, kind: string, file: string, root = PDFJS_ASSET_ROOT): string {
  const folder = RESOURCE_FOLDERS[kind as PdfResourceKind];
  if (!folder || !manifest[folder]?.includes(file)) throw new Error(`PDF resource unavailable: ${kind}/${file}`);
  return `${root}${folder}/${file}`;
}

export async function fetchResource(manifest: PdfResourceManifest, kind: string, file: string, fetcher: ResourceFetch, root?: string): Promise<Uint8Array> {
  const url = resourceUrl(manifest, kind, file, root);
  let response;
  try {
    response = await fetcher(url);
  } catch {
    throw new Error(`PDF resource load failed: ${file} (0)`);
  }
  if (!response.ok) throw new Error(`PDF resource load failed: ${file} (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

let manifestLoading: Promise<PdfResourceManifest> | null = null;

function loadManifest(fetcher: ResourceFetch): Promise<PdfResourceManifest> {
  manifestLoading ??= fetcher(`${PDFJS_ASSET_ROOT}manifest.json`)
    .then(async (response) => {
      if (!response.ok) throw new Error(`PDF resource load failed: manifest.json (${response.status})`);
      return JSON.parse(new TextDecoder().decode(await response.arrayBuffer())) as PdfResourceManifest;
    })
    .catch((error: unknown) => {
      manifestLoading = null;
      throw error;
    });
  return manifestLoading;
}

// Given to pdf.js as its BinaryDataFactory (with worker-side fetching off): pdf.js builds it with
// the three URLs and calls fetch({kind, filename}) for every file it needs.
export class PdfResourceFactory {
  constructor(_urls?: unknown) {}

  async fetch({ kind, filename }: { kind: string; filename: string }): Promise<Uint8Array> {
    const fetcher: ResourceFetch = (url) => globalThis.fetch(url);
    return fetchResource(await loadManifest(fetcher), kind, filename, fetcher);
  }
}
