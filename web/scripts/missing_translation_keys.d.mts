export function dictionaryKeys(text: string): Set<string>;
export function lookedUpKeys(text: string): string[];
export function missingTranslationKeys(root?: string): { key: string; file: string }[];
