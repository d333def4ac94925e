import type { jsPDF as JsPdf } from 'jspdf';

export type JsPdfClass = typeof JsPdf;

let loading: Promise<JsPdfClass> | null = null;

// jsPDF is its own chunk, loaded when a PDF is first built.
export function loadJsPdf(): Promise<JsPdfClass> {
  loading ??= import('jspdf').then((module) => module.jsPDF).catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}
