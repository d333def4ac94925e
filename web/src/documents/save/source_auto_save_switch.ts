import { readText, writeText } from '../../storage/local_store';
import { sourceAutoSaveDefaultKey, sourceAutoSaveKey } from '../../storage/storage_keys';

// Where a file came from decides its auto-save default: made here, or any other file.
export type AutoSaveOrigin = 'tiru-created' | 'external';

function readSwitch(key: string): boolean | null {
  const value = readText(key);
  return value === 'on' ? true : value === 'off' ? false : null;
}

export function autoSaveDefault(origin: AutoSaveOrigin): boolean {
  return readSwitch(sourceAutoSaveDefaultKey(origin)) ?? origin === 'tiru-created';
}

// The per-file switch, else the default for the file's origin.
export function autoSaveSwitch(path: string, origin: AutoSaveOrigin): boolean {
  return readSwitch(sourceAutoSaveKey(path.normalize('NFC'))) ?? autoSaveDefault(origin);
}

export function storeAutoSaveSwitch(path: string, on: boolean): boolean {
  return writeText(sourceAutoSaveKey(path.normalize('NFC')), on ? 'on' : 'off');
}

export function storeAutoSaveDefault(origin: AutoSaveOrigin, on: boolean): boolean {
  return writeText(sourceAutoSaveDefaultKey(origin), on ? 'on' : 'off');
}

// A renamed or moved file keeps its own choice.
export function moveAutoSaveSwitch(from: string, to: string): void {
  const choice = readSwitch(sourceAutoSaveKey(from.normalize('NFC')));
  if (choice !== null) storeAutoSaveSwitch(to, choice);
}
