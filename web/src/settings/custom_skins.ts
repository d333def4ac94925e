import { readText, writeJson, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';
import { validateSkin, type SkinDesign } from './validate_skin';

export interface CustomSkin extends SkinDesign {
  id: string;
}

export const MAX_CUSTOM_SKINS = 12;
const CUSTOM_ID = /^custom:[a-z0-9]{1,40}$/;

export function isCustomSkinId(value: unknown): value is string {
  return typeof value === 'string' && CUSTOM_ID.test(value);
}

// "custom:" and the first ten hex digits of a random UUID.
export function newCustomSkinId(uuid: () => string = () => crypto.randomUUID()): string {
  return 'custom:' + uuid().replace(/-/g, '').slice(0, 10).toLowerCase();
}

// A stored entry counts only when its id is well formed and the rest passes validation again.
function revalidated(entry: unknown): CustomSkin | null {
  if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) return null;
  const { id, ...design } = entry as Record<string, unknown>;
  if (!isCustomSkinId(id)) return null;
  const checked = validateSkin(design);
  return checked.ok ? { id, ...checked.skin } : null;
}

// The stored custom skins: the first twelve valid ones, whatever else the list holds.
export function readCustomSkins(storage: KeyValueStorage | null): CustomSkin[] {
  const text = readText(StorageKeys.customSkins, storage);
  if (text === null) return [];
  let list: unknown;
  try {
    list = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  const skins: CustomSkin[] = [];
  const seen = new Set<string>();
  for (const entry of list) {
    const skin = revalidated(entry);
    if (!skin || seen.has(skin.id)) continue;
    seen.add(skin.id);
    skins.push(skin);
    if (skins.length === MAX_CUSTOM_SKINS) break;
  }
  return skins;
}

export function storeCustomSkins(skins: readonly CustomSkin[], storage: KeyValueStorage | null): boolean {
  return writeJson(StorageKeys.customSkins, skins, storage);
}
