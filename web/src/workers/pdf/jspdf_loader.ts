import { onDemand } from '../../capture/on_demand';

// jsPDF is its own chunk, loaded when a PDF is first built.
export const loadJsPdf = onDemand(() => import('jspdf').then((module) => module.jsPDF));
