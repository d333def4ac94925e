import type { FrameLocator, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startReactModuleCdn, type ModuleCdn } from '../support/react_module_cdn.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;
let cdn: ModuleCdn | null;

beforeAll(async () => {
  [harness, cdn] = await Promise.all([startBrowserHarness(), startReactModuleCdn()]);
});

afterAll(async () => {
  await Promise.all([harness?.close(), cdn?.close()]);
});

const components: Record<string, string> = {
  'card.tsx': `import { useState } from 'react';
export default function Card({ label = 'Hello' }: { label?: string }) {
  const [n] = useState(2);
  return <h1 className="text-3xl">{label} {n}</h1>;
}`,
  'named.tsx': 'export const helper = 3;\nexport function Panel() { return <p id="named">named only</p>; }',
  'broken.tsx': 'export default function Broken() { return <div>; }',
  'throws.tsx': "export default function Thrower(): JSX.Element { throw new Error('boom in render'); }",
  'relative.tsx': "import Other from './other';\nexport default function Uses() { return <Other />; }",
  'probe.tsx': `const attempt = (read: () => unknown) => { try { return String(read()); } catch { return 'blocked'; } };
export default function Probe() {
  return <p id="probe">{attempt(() => window.parent.document.title)}|{attempt(() => localStorage.length)}</p>;
}`,
};

async function openPage(cdnUrl: string): Promise<Page> {
  const { page } = await harness.openPage('/', {
    storage: { 'velt.lang': 'zh', 'tiru.componentPreviewCdn': cdnUrl },
    fakeSetup: [
      (bridge) => {
        bridge.core.fs.makeDirs('/src');
        const put = (path: string, text: string) => bridge.core.fs.writeFile(path, new TextEncoder().encode(text));
        for (const [file, text] of Object.entries((window as unknown as { __COMPONENTS__: Record<string, string> }).__COMPONENTS__)) put(`/src/${file}`, text);
      },
    ],
    beforePage: new Function(`window.__COMPONENTS__ = ${JSON.stringify(components)};`) as () => void,
  });
  await page.locator('[data-tiru-topbar]').waitFor();
  return page;
}

// One page serves the tests that have the CDN; each opens its own file in it.
let shared: Promise<Page> | null = null;

async function preview(name: string, page?: Page): Promise<{ page: Page; frame: FrameLocator }> {
  const target = page ?? (await (shared ??= openPage(cdn!.url)));
  await target.evaluate((p) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([p]), `/src/${name}`);
  await target.locator('[data-tiru-file-identity] b').filter({ hasText: name }).waitFor();
  return { page: target, frame: target.frameLocator('iframe[data-tiru-view="ReactPreview"]') };
}

test('a default export renders in a sandboxed frame with Tailwind styles', async (context) => {
  if (!cdn) return context.skip();
  const { page, frame } = await preview('card.tsx');
  const heading = frame.locator('h1');
  await expect.poll(() => heading.textContent()).toBe('Hello 2');
  await expect(heading.evaluate((node) => getComputedStyle(node).fontSize)).resolves.toBe('30px');
  const element = page.locator('iframe[data-tiru-view="ReactPreview"]');
  await expect(element.getAttribute('sandbox')).resolves.toBe('allow-scripts allow-popups');
  await expect(element.getAttribute('data-reading-copy')).resolves.toBe('unsupported');
  await expect(element.getAttribute('title')).resolves.toBe('react-preview');
});

test('a file with only a named component renders that function', async (context) => {
  if (!cdn) return context.skip();
  const { frame } = await preview('named.tsx');
  await expect.poll(() => frame.locator('#named').textContent()).toBe('named only');
});

test('a TypeScript syntax error shows the compile failure and no frame', async (context) => {
  if (!cdn) return context.skip();
  const { page } = await preview('broken.tsx');
  const failure = page.locator('[data-tiru-view="ReactPreview"][role="alert"]');
  await expect.poll(() => failure.textContent()).toContain('这个组件暂时无法预览成网页（可切「源码」查看/编辑）');
  await expect(failure.textContent()).resolves.toMatch(/component\.tsx/);
  await expect(page.locator('iframe[data-tiru-view="ReactPreview"]').count()).resolves.toBe(0);
});

test.for([
  ['a component that throws', 'throws.tsx', /^预览失败：.*boom in render/],
  ['a relative import', 'relative.tsx', /^预览失败：.*other/],
] as const)('%s fails inside the frame with its reason', async ([, file, expected], context) => {
  if (!cdn) return context.skip();
  const { frame } = await preview(file);
  const box = frame.locator('#tiru-err');
  await expect.poll(() => box.textContent()).toMatch(expected);
  await expect(box.textContent()).resolves.toContain('（可切「源码」查看/编辑代码）');
});

test('the frame reaches neither the page nor its storage', async (context) => {
  if (!cdn) return context.skip();
  const { frame } = await preview('probe.tsx');
  await expect.poll(() => frame.locator('#probe').textContent()).toBe('blocked|blocked');
});

test('with the CDN gone the frame shows the failed import and the page keeps working', async () => {
  const { page, frame } = await preview('card.tsx', await openPage('http://127.0.0.1:9'));
  await expect.poll(() => frame.locator('#tiru-err').textContent()).toMatch(/^预览失败：/);
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: '源码', exact: true }).click();
  await expect.poll(() => page.locator('.cm-content').textContent()).toContain('export default function Card');
});
