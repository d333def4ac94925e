// Looks up one key the dictionary has and one it lacks.
declare const t: (key: string) => string;
export const labels = [t('save'), t('notInTheDictionary')];
