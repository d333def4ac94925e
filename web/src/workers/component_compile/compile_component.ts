// TSX or JSX source to an ES module, with the names it exports in source order.

export interface CompiledComponent {
  code: string;
  exportNames: string[];
}

interface Node {
  type: string;
  [field: string]: unknown;
}

export interface BabelLike {
  transform(source: string, options: Record<string, unknown>): { code?: string | null; ast?: unknown } | null;
}

export const COMPILE_OPTIONS = {
  filename: 'component.tsx',
  sourceType: 'module',
  presets: [
    ['typescript', { allExtensions: true, isTSX: true, onlyRemoveTypeImports: true }],
    ['react', { runtime: 'automatic' }],
  ],
};

export function compileComponent(babel: BabelLike, source: string): CompiledComponent {
  const result = babel.transform(source, { ...COMPILE_OPTIONS, ast: true });
  const code = result?.code ?? '';
  if (code.trim() === '') throw new Error('compile produced empty output');
  return { code, exportNames: exportedNames(result?.ast) };
}

const idName = (node: unknown) => ((node as Node | null)?.type === 'Identifier' ? String((node as Node).name) : null);

function exportedNames(ast: unknown): string[] {
  const body = ((ast as Node | undefined)?.program as Node | undefined)?.body;
  if (!Array.isArray(body)) return [];
  const names: string[] = [];
  for (const statement of body as Node[]) {
    if (statement.type !== 'ExportNamedDeclaration') continue;
    const declaration = statement.declaration as Node | null;
    if (declaration?.type === 'VariableDeclaration') {
      for (const declarator of declaration.declarations as Node[]) names.push(idName(declarator.id) ?? '');
    } else if (declaration) {
      names.push(idName(declaration.id) ?? '');
    }
    for (const specifier of (statement.specifiers as Node[] | undefined) ?? []) {
      const exported = specifier.exported as Node | undefined;
      names.push(idName(exported) ?? String(exported?.value ?? ''));
    }
  }
  return names.filter((name) => name !== '' && name !== 'default');
}
