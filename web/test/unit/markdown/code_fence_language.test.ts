import { describe, expect, it } from 'vitest';
import { retagFence, type FenceRetag } from '../../../src/markdown/code_fence_language.ts';

const change = (code: string, oldLanguage: string, newLanguage: string, occurrence = 0, occurrences = 1): FenceRetag => ({ code, oldLanguage, newLanguage, occurrence, occurrences });

describe('changing one fence language', () => {
  it.each([
    ['an unknown language', '# T\n\n```mermaidx\ngraph\n```\n', change('graph', 'mermaidx', 'python'), '# T\n\n```python\ngraph\n```\n'],
    ['keeping the rest of the info', '~~~~js  {title=a}\nx\n~~~~\n', change('x', 'js', 'ts'), '~~~~ts  {title=a}\nx\n~~~~\n'],
    ['adding a language', '```\nx\n```\n', change('x', '', 'go'), '```go\nx\n```\n'],
    ['removing a language', '``` js\r\nx\r\n```\r\n', change('x', 'js', ''), '``` \r\nx\r\n```\r\n'],
    ['a fence in a quote', '```js\nx\n```\n\n> ```js\n> y\n> ```\n', change('y', 'js', 'rust'), '```js\nx\n```\n\n> ```rust\n> y\n> ```\n'],
    ['a fence in a deeper list item', '- a\n  - b\n\n    ```c\n    z\n    ```\n', change('z', 'c', 'cpp'), '- a\n  - b\n\n    ```cpp\n    z\n    ```\n'],
    ['the second of two equal fences', '```js\nx\n```\n\n```js\nx\n```\n', change('x', 'js', 'ts', 1, 2), '```js\nx\n```\n\n```ts\nx\n```\n'],
    [
      'after indented code, $$ blocks and a fence inside a fence',
      '    ```js\n    x\n\n$$\nx\n$$\n\n````md\n```js\nx\n```\n````\n\n```js\nx\n```\n',
      change('x', 'js', 'python'),
      '    ```js\n    x\n\n$$\nx\n$$\n\n````md\n```js\nx\n```\n````\n\n```python\nx\n```\n',
    ],
    ['behind front matter', '---\ntitle: a\n---\n\n```js\nx\n```\n', change('x', 'js', 'ts'), '---\ntitle: a\n---\n\n```ts\nx\n```\n'],
  ])('%s', (_name, markdown, retag, expected) => {
    expect(retagFence(markdown, retag)).toBe(expected);
  });

  it.each([
    ['a different old language', '```js\nx\n```\n', change('x', 'ts', 'go')],
    ['different code', '```js\nx\n```\n', change('y', 'js', 'go')],
    ['more matching fences than the editor holds', '```js\nx\n```\n\n```js\nx\n```\n', change('x', 'js', 'go')],
    ['a block the text writes as $$', '$$\nx\n$$\n', change('x', 'LaTeX', 'go')],
    ['a language with a blank', '```js\nx\n```\n', change('x', 'js', 'a b')],
  ])('refuses %s', (_name, markdown, retag) => {
    expect(retagFence(markdown, retag)).toBeNull();
  });
});
