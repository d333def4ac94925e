import { fileURLToPath } from 'node:url';

// pdf.js's Node build over the pinned package's own data folders, for reading PDFs in unit tests.
const PACKAGE = fileURLToPath(new URL('../../node_modules/pdfjs-dist/', import.meta.url));

export async function openInNode(bytes: Uint8Array) {
  const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
  const task = pdfjs.getDocument({
    data: bytes.slice(),
    cMapUrl: `${PACKAGE}cmaps/`,
    cMapPacked: true,
    standardFontDataUrl: `${PACKAGE}standard_fonts/`,
    wasmUrl: `${PACKAGE}wasm/`,
    isEvalSupported: false,
    verbosity: 0,
  });
  return task.promise;
}
