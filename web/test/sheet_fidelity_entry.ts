/// <reference types="vite/client" />
// What tests call of the workbook fidelity analysis and its drawing layer inside a real page
// (bundled by support/reader_bundle.ts, the analysis's worker a chunk of its own).
import { createElement } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { DrawingLayer } from '../src/views/sheet/fidelity/drawing_layer';
import type { Drawing } from '../src/views/sheet/fidelity/fidelity_model';

export { analyseWorkbookInWorker } from '../src/views/sheet/fidelity/workbook_fidelity_worker';

export function mountDrawings(container: HTMLElement, drawings: Drawing[]): void {
  flushSync(() => createRoot(container).render(createElement(DrawingLayer, { drawings })));
}
