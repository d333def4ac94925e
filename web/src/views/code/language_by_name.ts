import { LanguageDescription } from '@codemirror/language';
import { languages } from '@codemirror/language-data';
import type { Extension } from '@codemirror/state';

// The last path segment (the whole path when it ends in "/").
export function languageFileName(path: string): string {
  if (path.endsWith('/')) return path;
  return path.slice(path.lastIndexOf('/') + 1);
}

export function languageFor(path: string): LanguageDescription | null {
  return LanguageDescription.matchFilename(languages, languageFileName(path));
}

// Loads the language for the file on demand; null when none matches or it fails to load.
export async function loadLanguage(path: string): Promise<Extension | null> {
  const description = languageFor(path);
  if (!description) return null;
  try {
    return await description.load();
  } catch {
    return null;
  }
}
