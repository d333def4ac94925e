export const CRASH_REPORTS_PER_KEY = 3;
export const CRASH_KEYS_KEPT = 500;

// Reports each crash key at most three times per page, and says once when it goes quiet.
export function createCrashThrottle(
  report: (key: string) => void,
  log: (...values: unknown[]) => void,
): (key: string) => void {
  const seen = new Map<string, number>();
  return (key) => {
    if (seen.size >= CRASH_KEYS_KEPT && !seen.has(key)) seen.clear();
    const count = (seen.get(key) ?? 0) + 1;
    seen.set(key, count);
    if (count <= CRASH_REPORTS_PER_KEY) report(key);
    else if (count === CRASH_REPORTS_PER_KEY + 1) log('crash report muted after', CRASH_REPORTS_PER_KEY, 'repeats:', key);
  };
}
