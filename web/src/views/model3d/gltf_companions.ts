import type { CompanionFile } from './obj_companions';
import { baseName, resolveCompanion } from './obj_companions';

const EMBEDDED = /^(?:data|blob|https?|asset):/i;

// The buffers and images a glTF names beside it (URL-encoded, relative to its folder).
export function gltfResourceNames(gltfText: string): string[] {
  let json: { buffers?: Array<{ uri?: unknown }>; images?: Array<{ uri?: unknown }> };
  try {
    json = JSON.parse(gltfText);
  } catch {
    return [];
  }
  const uris = [...(json.buffers ?? []), ...(json.images ?? [])].map((entry) => entry?.uri);
  const names = new Set<string>();
  for (const uri of uris) {
    if (typeof uri !== 'string' || !uri || EMBEDDED.test(uri)) continue;
    try {
      names.add(decodeURIComponent(uri));
    } catch {
      names.add(uri);
    }
  }
  return [...names];
}

// The model viewer library looks them up by base name.
export async function collectGltfResources(
  gltfPath: string,
  gltfBytes: Uint8Array,
  read: (path: string) => Promise<ArrayBuffer>,
): Promise<CompanionFile[]> {
  const taken: CompanionFile[] = [];
  for (const name of gltfResourceNames(new TextDecoder().decode(gltfBytes))) {
    try {
      const relative = name.replace(/\\/g, '/');
      taken.push({ name: baseName(relative), bytes: await read(resolveCompanion(gltfPath, relative)) });
    } catch {
      // The library reports the model as invalid without it.
    }
  }
  return taken;
}
