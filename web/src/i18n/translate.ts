import { I18nDictionary, type I18nKey } from './dictionary';

export type UiLanguage = 'zh' | 'en';

// Only keys of the dictionary compile, so every lookup is checked by the compiler.
export type Lookup = (key: I18nKey) => string;

type Entries = Readonly<Record<string, readonly string[]>>;

// The lookup of one language: its own text, else the Chinese one, else the key itself.
export function translate(language: UiLanguage, entries: Entries = I18nDictionary): Lookup {
  const index = language === 'en' ? 1 : 0;
  return (key) => {
    if (!Object.hasOwn(entries, key)) return key;
    const entry = entries[key]!;
    return entry[index] ?? entry[0]!;
  };
}

// Failures that travel as dictionary keys (a worker can only hand back text) become sentences
// in the interface language where they are shown. Any other text (a library's, the system's) is
// shown as it is, even one that happens to spell some other key.
export function keyedFailureText(keys: readonly I18nKey[]): (text: string, t: Lookup) => string {
  const known: ReadonlySet<string> = new Set(keys);
  return (text, t) => (known.has(text) ? t(text as I18nKey) : text);
}

// Replaces the first occurrence of one placeholder, as most texts hold each once.
export function fillPlaceholder(text: string, name: string, value: string | number): string {
  const placeholder = `{${name}}`;
  const at = text.indexOf(placeholder);
  if (at < 0) return text;
  return text.slice(0, at) + String(value) + text.slice(at + placeholder.length);
}

// Fills every placeholder by name in one pass; those without a value stay as they are.
export function fillPlaceholders(text: string, values: Readonly<Record<string, string | number>>): string {
  return text.replace(/\{([A-Za-z]+)\}/g, (whole, name: string) =>
    Object.hasOwn(values, name) ? String(values[name]) : whole,
  );
}
