import { JSDOM } from 'jsdom';

// The page's DOMParser and document for code that runs under plain Node (benchmarks).
export function installPageDom(): void {
  const { window } = new JSDOM('');
  Object.assign(globalThis, { DOMParser: window.DOMParser, document: window.document });
}
