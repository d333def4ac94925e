// pdf.js's worker module runs for its effect only.
declare module 'pdfjs-dist/build/pdf.worker.mjs';
