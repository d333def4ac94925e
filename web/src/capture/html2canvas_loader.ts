import { onDemand } from './on_demand';

// html2canvas is its own chunk, loaded once on first need.
export const loadHtml2Canvas = onDemand(() => import('html2canvas').then((module) => module.default));
