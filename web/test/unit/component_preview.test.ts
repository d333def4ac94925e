/// <reference path="../../src/workers/component_compile/babel_standalone.d.ts" />
import * as babel from '@babel/standalone';
import { describe, expect, test } from 'vitest';
import { DEFAULT_MODULE_CDN, moduleCdn } from '../../src/views/react_preview/module_cdn';
import { collectPackages, importMap } from '../../src/views/react_preview/preview_packages';
import { base64Utf8, previewPage } from '../../src/views/react_preview/preview_page';
import { compileComponent } from '../../src/workers/component_compile/compile_component';

describe('packages named by a component', () => {
  test.each([
    ['relative and scoped deep imports', `import a from './a';\nimport b from '@scope/pkg/deep/file';`, ['@scope/pkg']],
    ['a bare deep import counts as its first segment', `import fp from 'lodash/fp';`, ['lodash']],
    ['export … from and side-effect imports', `export { x } from "pkg-a";\nimport 'pkg-b/style.css';\nexport * from 'pkg-c';`, ['pkg-a', 'pkg-b', 'pkg-c']],
    ['each once, in order', `import a from 'b';\nimport { c } from 'a';\nimport d from 'b/sub';`, ['b', 'a']],
    ['absolute paths and web addresses skipped', `import x from '/abs';\nimport y from 'https://example.org/m.js';\nimport z from 'http-client';`, []],
    ['type imports and multi-line clauses', `import type { T } from 'types-pkg';\nimport {\n  a,\n  b as c,\n} from 'multi';`, ['types-pkg', 'multi']],
    ['words in strings are not imports', `const s = "we import goods";\nimport x from 'real';`, ['real']],
  ])('%s', (_name, source, expected) => {
    expect(collectPackages(source)).toEqual(expected);
  });

  test('the import map: React entries always, other packages with their deps query and folder entry', () => {
    expect(importMap('https://cdn.test/', ['react', '@scope/pkg'])).toBe(`{
  "imports": {
    "react": "https://cdn.test/react@18",
    "react/jsx-runtime": "https://cdn.test/react@18/jsx-runtime",
    "react-dom": "https://cdn.test/react-dom@18",
    "react-dom/client": "https://cdn.test/react-dom@18/client",
    "@scope/pkg": "https://cdn.test/@scope/pkg?deps=react@18,react-dom@18",
    "@scope/pkg/": "https://cdn.test/@scope/pkg/"
  }
}`);
  });

  test.each([
    [null, DEFAULT_MODULE_CDN],
    ['http://127.0.0.1:8123/', 'http://127.0.0.1:8123'],
    ['https://mirror.example/esm/', 'https://mirror.example/esm'],
    ['javascript:alert(1)', DEFAULT_MODULE_CDN],
    ['not a url', DEFAULT_MODULE_CDN],
    ['https://cdn.example/?x=1', DEFAULT_MODULE_CDN],
  ])('the stored CDN address %s reads as %s', (stored, expected) => {
    expect(moduleCdn(stored)).toBe(expected);
  });
});

describe('compiling a component', () => {
  test.each([
    ['a default export', 'export default function Card() { return <div/>; }', []],
    ['named functions and constants in source order', 'export const Zed = () => <b/>;\nexport function Alpha() { return null; }\nconst q = 1;\nexport { q as Quota };', ['Zed', 'Alpha', 'Quota']],
    ['only type exports leave nothing', 'export type P = { a: string };\nexport interface Q { b: number }', []],
  ])('%s', (_name, source, names) => {
    expect(compileComponent(babel, source).exportNames).toEqual(names);
  });

  test('TypeScript and JSX go away with the automatic runtime; type-only imports are removed', () => {
    const { code } = compileComponent(babel, "import type { FC } from 'react';\nconst App: FC = () => <p className=\"x\">hi</p>;\nexport default App;");
    expect(code).toContain('from "react/jsx-runtime"');
    expect(code).not.toMatch(/FC|import type/);
  });

  test.each([
    ['a syntax error', 'export default function () { return <div>; }', /component\.tsx|Unexpected|Expected/],
    ['an empty file', '', /compile produced empty output/],
  ])('%s fails with its reason', (_name, source, reason) => {
    expect(() => compileComponent(babel, source)).toThrow(reason);
  });
});

describe('the frame document', () => {
  const texts = { failed: '预览失败：', sourceHint: '（可切「源码」查看/编辑代码）', noComponent: '这个文件没有默认导出的 React 组件' };
  const page = (code: string, tailwindScript = '') =>
    previewPage({ importMap: importMap('https://cdn.test', []), code, exportNames: ['A</script>'], tailwindScript, background: '#fff', muted: '#888', texts });

  test('the module travels as base64 of its UTF-8 bytes', () => {
    const code = 'export default () => "中文 ✓";';
    expect(page(code)).toContain(`data:text/javascript;base64,${base64Utf8(code)}`);
    expect(new TextDecoder().decode(Uint8Array.from(atob(base64Utf8(code)), (c) => c.charCodeAt(0)))).toBe(code);
  });

  test('nothing inside a script closes it early', () => {
    const html = page('export default 1', 'var s = "</script><img src=x>";');
    const scripts = html.split('<script').length - 1;
    expect(html.split('</script>').length - 1).toBe(scripts);
    expect(html).toContain('lang="zh"');
    expect(html).toContain('<title>react-preview</title>');
  });
});
