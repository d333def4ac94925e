// The packages a component names, and the import map that sends them to the module CDN.

// import or export, optionally a clause ending in "from", then the quoted specifier.
const SPECIFIER = /\b(?:import|export)\b\s*(?:[\w$*{}\s,]*?\bfrom\s*)?(['"])([^'"\r\n]+)\1/g;

const ALWAYS_MAPPED = new Set(['react', 'react-dom']);

// Each package once, in order of appearance; relative, absolute and web addresses are skipped.
export function collectPackages(source: string): string[] {
  const found: string[] = [];
  for (const match of source.matchAll(SPECIFIER)) {
    const specifier = match[2] ?? '';
    if (specifier.startsWith('.') || specifier.startsWith('/') || specifier.startsWith('http')) continue;
    const segments = specifier.split('/');
    const name = specifier.startsWith('@') ? segments.slice(0, 2).join('/') : (segments[0] ?? '');
    if (!found.includes(name)) found.push(name);
  }
  return found;
}

export function importMap(cdn: string, packages: readonly string[]): string {
  const base = cdn.replace(/\/+$/, '');
  const imports: Record<string, string> = {
    react: `${base}/react@18`,
    'react/jsx-runtime': `${base}/react@18/jsx-runtime`,
    'react-dom': `${base}/react-dom@18`,
    'react-dom/client': `${base}/react-dom@18/client`,
  };
  for (const name of packages) {
    if (ALWAYS_MAPPED.has(name)) continue;
    imports[name] = `${base}/${name}?deps=react@18,react-dom@18`;
    imports[`${name}/`] = `${base}/${name}/`;
  }
  return JSON.stringify({ imports }, null, 2);
}
