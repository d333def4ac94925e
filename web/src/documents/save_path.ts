import { saveDialogNative } from '../bridge/commands';
import { dialog } from '../bridge/plugins';
import { extensionOf, joinPath } from './paths';

// A chosen path whose extension differs from the target's gets the target's appended.
export function withTargetExtension(path: string, extension: string): string {
  return extensionOf(path) === extension.toLowerCase() ? path : `${path}.${extension}`;
}

// The program's save dialog, else the framework's; null when the user cancels.
export async function askSavePath(defaultName: string, extension: string, folder: string | null): Promise<string | null> {
  let chosen: string | null;
  try {
    chosen = await saveDialogNative(defaultName, folder);
  } catch {
    chosen = await dialog.save({ defaultPath: folder ? joinPath(folder, defaultName) : defaultName });
  }
  if (!chosen) return null;
  return extension === '' ? chosen : withTargetExtension(chosen, extension);
}
