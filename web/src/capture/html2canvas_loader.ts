import type html2canvasType from 'html2canvas';

type Html2Canvas = typeof html2canvasType;

let loading: Promise<Html2Canvas> | null = null;

// html2canvas is its own chunk, loaded once on first need.
export function loadHtml2Canvas(): Promise<Html2Canvas> {
  loading ??= import('html2canvas').then((module) => module.default).catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}
