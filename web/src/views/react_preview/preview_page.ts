// The document of the preview frame: styles, Tailwind's in-browser build, the import map and
// a module script that renders the compiled component or shows why it could not.

export interface PreviewPageTexts {
  failed: string;
  sourceHint: string;
  noComponent: string;
}

export interface PreviewPageInput {
  importMap: string;
  // The compiled module's code and its exported names in source order.
  code: string;
  exportNames: readonly string[];
  tailwindScript: string;
  background: string;
  muted: string;
  texts: PreviewPageTexts;
}

// Inline script text must not close its element early; "<" is escaped where it may occur.
const scriptSafe = (text: string) => text.replace(/<\/(script)/gi, '<\\/$1');
const jsonInScript = (value: unknown) => JSON.stringify(value).replace(/</g, '\\u003c');
const cssValue = (value: string) => value.replace(/[;{}<>]/g, '');

export function base64Utf8(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(binary);
}

export function previewPage(input: PreviewPageInput): string {
  const style = `html,body{margin:0;background:${cssValue(input.background)};font-family:-apple-system,system-ui,"PingFang SC",sans-serif}
#root{min-height:100vh}
#tiru-err{display:none;padding:28px;color:${cssValue(input.muted)};font-size:14px;line-height:1.8;white-space:pre-wrap}`;
  const moduleUrl = `data:text/javascript;base64,${base64Utf8(input.code)}`;
  const main = `const box = document.getElementById('tiru-err');
const texts = ${jsonInScript(input.texts)};
function show(message) {
  box.style.display = 'block';
  box.textContent = texts.failed + message + '\\n' + texts.sourceHint;
}
const reason = (value) => (value && value.message) || String(value);
addEventListener('error', (event) => show(event.error ? reason(event.error) : event.message));
addEventListener('unhandledrejection', (event) => show(reason(event.reason)));
try {
  const react = await import('react');
  const createElement = react.createElement ?? react.default.createElement;
  const client = await import('react-dom/client');
  const createRoot = client.createRoot ?? client.default.createRoot;
  const loaded = await import(${jsonInScript(moduleUrl)});
  const named = ${jsonInScript(input.exportNames)}.map((name) => loaded[name]).find((value) => typeof value === 'function');
  const Component = loaded.default ?? loaded.App ?? named;
  if (!Component) throw new Error(texts.noComponent);
  createRoot(document.getElementById('root')).render(createElement(Component));
} catch (error) {
  show(reason(error));
}`;
  return `<!doctype html>
<html lang="zh">
<head>
<meta charset="utf-8">
<title>react-preview</title>
<style>${style}</style>
<script>${scriptSafe(input.tailwindScript)}</script>
<script type="importmap">${input.importMap.replace(/</g, '\\u003c')}</script>
</head>
<body>
<div id="root"></div>
<div id="tiru-err"></div>
<script type="module">${main}</script>
</body>
</html>`;
}
