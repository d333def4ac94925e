// The entries of the code language picker: plain text first, then an unknown current value,
// the common languages in a fixed order and every other language once.
import type { UiLanguage } from '../../i18n/translate.ts';

export interface LanguageSource {
  name: string;
  alias: readonly string[];
  extensions: readonly string[];
}

export interface LanguageEntry {
  value: string;
  label: string;
  search: string;
  common: boolean;
  selected: boolean;
  unknown: boolean;
}

export const COMMON_LANGUAGES = ['JavaScript', 'TypeScript', 'Python', 'Java', 'C', 'C++', 'C#', 'Go', 'Rust', 'HTML', 'CSS', 'JSON', 'Markdown', 'Shell', 'SQL', 'YAML'];
const PLAIN_SEARCH = 'plain text plaintext txt text 纯文本 文本';

const fold = (text: string) => text.trim().toLowerCase();

export function codeLanguageEntries(sources: readonly LanguageSource[], current: string, language: UiLanguage): LanguageEntry[] {
  const seen = new Set<string>();
  const unique = sources.filter((source) => !seen.has(fold(source.name)) && seen.add(fold(source.name)));
  const commonRank = new Map(COMMON_LANGUAGES.map((name, index) => [fold(name), index]));
  const ordered = [
    ...unique.filter((source) => commonRank.has(fold(source.name))).sort((a, b) => commonRank.get(fold(a.name))! - commonRank.get(fold(b.name))!),
    ...unique.filter((source) => !commonRank.has(fold(source.name))),
  ];
  const wanted = fold(current);
  const names = (source: LanguageSource) => [source.name, ...source.alias].map(fold);
  const entries: LanguageEntry[] = ordered.map((source) => ({
    value: source.name,
    label: source.name,
    search: [source.name, ...source.alias, ...source.extensions].map(fold).join(' '),
    common: commonRank.has(fold(source.name)),
    selected: wanted !== '' && names(source).includes(wanted),
    unknown: false,
  }));
  const plain: LanguageEntry = { value: '', label: language === 'en' ? 'Plain Text' : '纯文本', search: PLAIN_SEARCH, common: true, selected: wanted === '', unknown: false };
  const known = wanted === '' || entries.some((entry) => entry.selected);
  const unknownEntry: LanguageEntry[] = known ? [] : [{ value: current, label: current, search: wanted, common: false, selected: true, unknown: true }];
  return [plain, ...unknownEntry, ...entries];
}

export function filterLanguageEntries(entries: readonly LanguageEntry[], query: string): LanguageEntry[] {
  const wanted = fold(query);
  return wanted === '' ? [...entries] : entries.filter((entry) => entry.search.includes(wanted) || entry.label.toLowerCase().includes(wanted));
}
